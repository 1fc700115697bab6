#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in BUILD_DIR, replays the
# inputs that once found a fault, then runs each target for SECONDS seconds
# from its checked-in seed corpus. Fails on any crash, leak, hang, oversized
# allocation or sanitizer report; the input that caused it is kept in
# BUILD_DIR/run/<target>/ and printed as the command that replays it.
#
#   tests/fuzz/run_fuzz.sh BUILD_DIR SECONDS [TARGET...]
#
# Targets: open_index, query_texts, create_index, geo_file, serve_request (all when none
# is named).
# FUZZ_JOBS sets the build's parallelism (default 2).
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [TARGET...]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$1
seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(open_index query_texts create_index geo_file serve_request)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "run_fuzz.sh: clang++ is missing (Debian packages: clang libclang-rt-14-dev)" >&2
  exit 1
fi

extra=()
command -v ninja >/dev/null 2>&1 && extra+=(-G Ninja)
command -v ccache >/dev/null 2>&1 && extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_NOHASHDIR=1
mkdir -p "$build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$source_dir" -B "$build" "${extra[@]}" -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DQVX_SANITIZE=ON -DQVX_BUILD_FUZZ=ON -DQVX_BUILD_TOOLS=OFF \
    -DQVX_WERROR=ON >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
fi
# Only the targets that run (not the corpus writer).
cmake --build "$build" --target "${targets[@]/#/qvx_fuzz_}" -j "${FUZZ_JOBS:-2}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Per-target limits: an index file with a query trailer is a few kilobytes,
# a data source of many records somewhat more.
options_for() {
  case $1 in
    open_index) echo "-max_len=16384" ;;
    query_texts) echo "-max_len=4096" ;;
    create_index) echo "-max_len=8192" ;;
    geo_file) echo "-max_len=4096" ;;
    serve_request) echo "-max_len=8192" ;;
    *) echo "run_fuzz.sh: unknown target $1" >&2; return 1 ;;
  esac
}

status=0
summary=()
for target in "${targets[@]}"; do
  exe="$build/tests/fuzz/qvx_fuzz_$target"
  seeds="$here/corpus/$target"
  regressions="$here/corpus/regression/$target"
  work="$build/run/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  read -r -a options <<<"$(options_for "$target")"
  options+=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -artifact_prefix="$work/")

  # Every input that once found a fault runs first, all in one process (the
  # set-up is paid once); when that fails, each on its own to name them.
  failed_regressions=0
  inputs=()
  if [ -d "$regressions" ]; then
    for input in "$regressions"/*; do
      if [ -f "$input" ]; then inputs+=("$input"); fi
    done
  fi
  if [ ${#inputs[@]} -gt 0 ] && ! "$exe" "${options[@]}" "${inputs[@]}" >"$work/regressions.log" 2>&1; then
    for input in "${inputs[@]}"; do
      if ! "$exe" "${options[@]}" "$input" >"$work/regression.log" 2>&1; then
        echo "FAIL $target: regression input $input fails again:" >&2
        grep -a -m 3 -E '^(fuzz check failed|SUMMARY|==[0-9]+==ERROR)|runtime error' \
          "$work/regression.log" | sed 's/^/    /' >&2 || true
        failed_regressions=$((failed_regressions + 1))
      fi
    done
    if [ $failed_regressions -eq 0 ]; then
      echo "FAIL $target: the regression inputs fail when run together (log: $work/regressions.log)" >&2
      failed_regressions=1
    fi
  fi
  if [ $failed_regressions -gt 0 ]; then
    summary+=("$target: FAILED ($failed_regressions regression inputs fail again; not fuzzed)")
    status=1
    continue
  fi

  # New inputs go to the first directory; the checked-in ones stay as they are.
  corpora=("$work/corpus" "$seeds")
  [ -d "$regressions" ] && corpora+=("$regressions")
  if "$exe" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      "${corpora[@]}" >"$work/fuzz.log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$work/fuzz.log" | tail -n 1 | cut -d' ' -f2)
    summary+=("$target: ${runs:-?} executions, cov ${cov:-?} edges, no crash")
  else
    echo "FAIL $target (log: $work/fuzz.log)" >&2
    grep -E '^(==[0-9]+==|SUMMARY|fuzz check failed|.*runtime error)' "$work/fuzz.log" | head -n 20 >&2 || true
    tail -n 40 "$work/fuzz.log" >&2
    for artifact in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$work"/slow-unit-*; do
      [ -e "$artifact" ] && echo "replay: $exe $artifact" >&2
    done
    summary+=("$target: FAILED")
    status=1
  fi
done

printf '%s\n' "${summary[@]}"
exit $status
