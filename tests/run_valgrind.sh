#!/usr/bin/env bash
# Runs every test program of the suite under valgrind's memcheck and fails on
# any memory error or leak.
#
#   tests/run_valgrind.sh [BUILD_DIR]      (default: build/memcheck)
#
# The programs are built in BUILD_DIR as a Debug build without sanitizers
# (valgrind and AddressSanitizer do not mix). The tests are the ones ctest
# knows, run with their own arguments, working directory and environment;
# those whose command is not a program of this build (scripts, cmake -P
# checks) are listed as not checked. Each program's valgrind log is kept in
# BUILD_DIR/valgrind/. VALGRIND_EXTRA adds options (say --track-origins=yes).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/.." && pwd)
build=${1:-$source_dir/build/memcheck}
mkdir -p "$build"
build=$(cd "$build" && pwd)

if ! command -v valgrind >/dev/null 2>&1; then
  echo "run_valgrind.sh: valgrind is missing (Debian package: valgrind)" >&2
  exit 1
fi

extra=()
command -v ninja >/dev/null 2>&1 && extra+=(-G Ninja)
command -v ccache >/dev/null 2>&1 && extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_NOHASHDIR=1
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$source_dir" -B "$build" "${extra[@]}" -DCMAKE_BUILD_TYPE=Debug -DQVX_SANITIZE=OFF \
    -DQVX_WERROR=ON >/dev/null
fi
cmake --build "$build" -j "${JOBS:-2}"

# The tests as ctest knows them, one per line of record-separated fields:
# name, working directory, environment and the command's words (both
# unit-separated).
ctest --test-dir "$build" --show-only=json-v1 >"$build/tests.json"
script=$(mktemp)
trap 'rm -f "$script"' EXIT
cat >"$script" <<'EOF'
file(READ "${JSON}" json)
file(WRITE "${OUT}" "")
string(JSON count LENGTH "${json}" tests)
math(EXPR last "${count} - 1")
string(ASCII 31 us)
string(ASCII 30 rs)
foreach(i RANGE ${last})
  string(JSON name GET "${json}" tests ${i} name)
  string(JSON words LENGTH "${json}" tests ${i} command)
  math(EXPR lastWord "${words} - 1")
  set(command "")
  foreach(w RANGE ${lastWord})
    string(JSON word GET "${json}" tests ${i} command ${w})
    string(APPEND command "${us}${word}")
  endforeach()
  set(workdir "")
  set(environment "")
  string(JSON props ERROR_VARIABLE none LENGTH "${json}" tests ${i} properties)
  if(props)
    math(EXPR lastProp "${props} - 1")
    foreach(p RANGE ${lastProp})
      string(JSON pname GET "${json}" tests ${i} properties ${p} name)
      if(pname STREQUAL "WORKING_DIRECTORY")
        string(JSON workdir GET "${json}" tests ${i} properties ${p} value)
      elseif(pname STREQUAL "ENVIRONMENT")
        string(JSON values LENGTH "${json}" tests ${i} properties ${p} value)
        math(EXPR lastValue "${values} - 1")
        foreach(v RANGE ${lastValue})
          string(JSON value GET "${json}" tests ${i} properties ${p} value ${v})
          string(APPEND environment "${us}${value}")
        endforeach()
      endif()
    endforeach()
  endif()
  file(APPEND "${OUT}" "${name}${rs}${workdir}${rs}${environment}${rs}${command}\n")
endforeach()
EOF
cmake -DJSON="$build/tests.json" -DOUT="$build/tests.list" -P "$script"

logs="$build/valgrind"
rm -rf "$logs"
mkdir -p "$logs"
# Programs that a test starts (the qvx tool, say) run under memcheck too;
# the system's own programs do not.
options=(--error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible
         --errors-for-leak-kinds=definite,indirect,possible --num-callers=40
         --trace-children=yes --trace-children-skip='/bin/*,/usr/*,/sbin/*')
read -r -a more <<<"${VALGRIND_EXTRA:-}"
options+=("${more[@]}")

status=0
checked=0
processes=0
unchecked=()
while IFS=$'\x1e' read -r name workdir environment command; do
  IFS=$'\x1f' read -r -a words <<<"${command#$'\x1f'}"
  program=${words[0]}
  case $program in
    "$build"/*) ;;
    *) unchecked+=("$name"); continue ;;
  esac
  if ! head -c 4 "$program" 2>/dev/null | grep -q 'ELF'; then
    unchecked+=("$name")
    continue
  fi
  env_words=()
  [ -n "$environment" ] && IFS=$'\x1f' read -r -a env_words <<<"${environment#$'\x1f'}"
  mkdir -p "$logs/$name"
  echo "memcheck: $name"
  if (cd "${workdir:-$build}" && env "${env_words[@]}" \
        valgrind "${options[@]}" --log-file="$logs/$name/%p.log" "${words[@]}" \
        >"$logs/$name.out" 2>&1); then
    checked=$((checked + 1))
  else
    echo "FAIL $name (valgrind logs: $logs/$name/, output: $logs/$name.out)" >&2
    grep -h -E 'ERROR SUMMARY: [1-9]|definitely lost|indirectly lost|possibly lost|Invalid|uninitialised' \
      "$logs/$name"/*.log | head -n 20 >&2 || true
    tail -n 20 "$logs/$name.out" >&2
    status=1
  fi
  # One log per process: the test program and what it started or forked.
  count=$(find "$logs/$name" -name '*.log' | wc -l)
  errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$logs/$name"/*.log |
           awk '{n += $1} END {print n + 0}')
  lost=$(sed -n 's/.*definitely lost: \([0-9,]*\) bytes.*/\1/p' "$logs/$name"/*.log | tr -d , |
         awk '{n += $1} END {print n + 0}')
  echo "  $count processes, $errors errors, $lost bytes definitely lost"
  processes=$((processes + count))
done <"$build/tests.list"

echo "memcheck: $checked test programs clean ($processes processes under memcheck)"
[ ${#unchecked[@]} -eq 0 ] || echo "not checked (not a program of this build): ${unchecked[*]}"
exit $status
