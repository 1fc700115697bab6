#!/usr/bin/env bash
# Downstream use, end to end, in a temporary folder: builds and installs this
# project (Release, tests off, `cmake --install --strip`) into a prefix,
# checks what was installed, then builds and runs a tiny consumer program
# three ways: through the installed CMake package, through FetchContent of
# the source folder, and through pkg-config.
#
#   tests/consumer/consumer_test.sh SOURCE_DIR CXX_COMPILER
set -uo pipefail

source_dir=$(cd "$1" && pwd)
compiler=$2
here="$source_dir/tests/consumer"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs a command with its output in a log, which is shown when it fails.
quietly() {
  local log="$work/step.log"
  "$@" >"$log" 2>&1 || { cat "$log" >&2; return 1; }
}

cmake_args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$compiler" -DQVX_WERROR=ON)
command -v ninja >/dev/null 2>&1 && cmake_args+=(-G Ninja)
command -v ccache >/dev/null 2>&1 && cmake_args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_NOHASHDIR=1

quietly cmake -S "$source_dir" -B "$work/build" "${cmake_args[@]}" -DQVX_BUILD_TESTS=OFF &&
  quietly cmake --build "$work/build" -j "${JOBS:-2}" &&
  quietly cmake --install "$work/build" --prefix "$prefix" --strip ||
  { echo "FAIL: the project does not build and install" >&2; exit 1; }

# What the install holds.
libdir=$(dirname "$(find "$prefix" -name 'libqvxconv.so.1' | head -n 1)")
[ -n "$libdir" ] && [ "$libdir" != . ] || { echo "FAIL: no libqvxconv.so.1 installed" >&2; exit 1; }
for path in "$libdir/libqvxconv.so" "$libdir/libqvxconv.so.1" include/qvxconv.h \
  "$libdir/cmake/qvxconv/qvxconvConfig.cmake" "$libdir/cmake/qvxconv/qvxconvConfigVersion.cmake" \
  "$libdir/pkgconfig/qvxconv.pc" bin/qvx share/qvx/us-zipcodes.qvx share/qvx/us-zipcodes.qvxgeo \
  share/qvx/CREDITS.md share/qvx/LICENSE-zipcodes share/man/man1/qvx.1 \
  share/bash-completion/completions/qvx; do
  case $path in /*) ;; *) path="$prefix/$path" ;; esac
  [ -e "$path" ] || fail "not installed: ${path#"$prefix"/}"
done
[ "$(readlink "$libdir/libqvxconv.so")" = libqvxconv.so.1 ] || fail "libqvxconv.so does not link to the soname"
soname=$(readelf -d "$libdir/libqvxconv.so.1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libqvxconv.so.1 ] || fail "soname is '$soname'"
for binary in "$prefix/bin/qvx" "$(readlink -f "$libdir/libqvxconv.so.1")"; do
  readelf -S "$binary" | grep -q '\.symtab' && fail "not stripped: $binary"
done
readelf -d "$prefix/bin/qvx" | grep -Eq '(RUNPATH|RPATH).*\$ORIGIN/\.\./' ||
  fail "qvx has no install rpath"
grep -q '^\.TH QVX' "$prefix/share/man/man1/qvx.1" || fail "the man page has no title line"
# The credit that the GeoNames licence (CC BY 4.0) asks for ships with the
# data, in the credits file and in what `qvx info` says of the index.
grep -q 'Contains data from GeoNames (geonames.org), licensed under CC BY 4.0' \
  "$prefix/share/qvx/CREDITS.md" || fail "the installed CREDITS.md lacks the GeoNames credit"
"$prefix/bin/qvx" info | grep -q 'Contains data from GeoNames' ||
  fail "qvx info of the installed index lacks the GeoNames credit"
answer=$("$prefix/bin/qvx" zip 90210) || fail "the installed qvx does not answer"
[ "$answer" = "BEVERLY HILLS, CA" ] || fail "the installed qvx answers '$answer'"

index="$prefix/share/qvx/us-zipcodes.qvx"
expect_answer() {  # NAME PROGRAM
  local got
  got=$("$2" "$index" 90210) || { fail "$1: the consumer does not run"; return; }
  [ "$got" = "BEVERLY HILLS, CA" ] || fail "$1: the consumer prints '$got'"
}

# 1. The installed CMake package.
if quietly cmake -S "$here/project" -B "$work/package" "${cmake_args[@]}" -DQVX_CONSUME=package \
  -DCMAKE_PREFIX_PATH="$prefix" && quietly cmake --build "$work/package"; then
  expect_answer package "$work/package/city_of_zip"
else
  fail "package: the consumer does not build"
fi

# 2. FetchContent of the source folder: the library and the tool, nothing else.
if quietly cmake -S "$here/project" -B "$work/fetch" "${cmake_args[@]}" -DQVX_CONSUME=fetchcontent \
  -DQVX_SOURCE_DIR="$source_dir" && quietly cmake --build "$work/fetch" -j "${JOBS:-2}"; then
  expect_answer fetchcontent "$work/fetch/city_of_zip"
  [ -x "$work/fetch/_deps/qvxconv-build/tools/qvx" ] || fail "fetchcontent: the tool was not built"
  [ -e "$work/fetch/_deps/qvxconv-build/tests" ] && fail "fetchcontent: the tests were configured"
  [ -e "$work/fetch/_deps/qvxconv-build/bench" ] && fail "fetchcontent: the benchmark was configured"
  grep -q 'GTest\|SQLite' "$work/fetch/CMakeCache.txt" && fail "fetchcontent: looked for GTest or SQLite"
else
  fail "fetchcontent: the consumer does not build"
fi

# 3. pkg-config, with the compile line of the README's installed case.
export PKG_CONFIG_PATH="$libdir/pkgconfig"
if flags=$(pkg-config --cflags --libs qvxconv); then
  # shellcheck disable=SC2086  # the flags are words
  if quietly "$compiler" -std=c++20 "$here/project/city_of_zip.cc" $flags \
    -Wl,-rpath,"$libdir" -o "$work/pkg_city_of_zip"; then
    expect_answer pkg-config "$work/pkg_city_of_zip"
  else
    fail "pkg-config: the consumer does not compile"
  fi
  [ "$(pkg-config --modversion qvxconv)" = "$(sed -n 's/^project(qvxconv VERSION \([0-9.]*\).*/\1/p' \
    "$source_dir/CMakeLists.txt")" ] || fail "pkg-config: wrong version"
else
  fail "pkg-config does not find qvxconv.pc"
fi

[ $failures -eq 0 ] && echo "consumer_test: all cases pass"
exit $((failures > 0))
