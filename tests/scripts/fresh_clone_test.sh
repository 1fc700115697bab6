#!/usr/bin/env bash
# Runs Makefile targets in a fresh clone of the committed tree, where no build
# folder exists yet: each target must create what it needs. The clone lives
# in a temporary folder and goes with it. Short settings keep the long
# targets short (FUZZ_SECONDS=3, a small benchmark workload).
#
#   tests/scripts/fresh_clone_test.sh SOURCE_DIR TARGET...
set -uo pipefail

source_dir=$(cd "$1" && pwd)
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone --quiet --no-hardlinks "$source_dir" "$work/clone" || exit 1

# The compiler cache is shared with the source checkout: paths relative to
# the build folder make the clone's compilations hits.
export CCACHE_BASEDIR=/ CCACHE_NOHASHDIR=1
# The demo shows the bundled data's own date: a clone's files are new, the
# data is not.
bundled_date=$(sed -n 's/^set(QVX_BUNDLED_DATA_DATE "\([0-9-]*\)".*/\1/p' "$source_dir/tools/CMakeLists.txt")
demo_shows_bundled_date() {
  grep -Eq "^data date +$bundled_date\$" "$work/demo.log" && ! grep -q "modification date" "$work/demo.log"
}

failures=0
for target in "$@"; do
  start=$SECONDS
  if make -C "$work/clone" "$target" FUZZ_SECONDS=3 \
    BENCH_ARGS="--questions=2000 --repetitions=1 --one-shot-runs=3" BUILD_BENCH_ARGS="--runs=1" \
    CHECK_BENCH_ARGS="--rows=20000 --runs=1" PY_BENCH_ARGS="--questions=2000 --rounds=1 --check-rounds=1" \
    GEO_BENCH_ARGS="--questions=20 --repetitions=1 --sweep-every=100 --sweep-points=200" \
    PY_COLUMNS_BENCH_ARGS="--rows=200000 --rounds=1 --dask-parts=2" SERVE_BENCH_ARGS="--seconds=2" \
    SERVE_ENDURANCE_ARGS="--requests=50000 --time-limit=20 --seconds=2 --tricklers=50 --trickle-runs=1 --replacements=5" \
    >"$work/$target.log" 2>&1 && { [ "$target" != demo ] || demo_shows_bundled_date; }; then
    echo "make $target: ok ($((SECONDS - start)) s)"
  else
    echo "FAIL: make $target in a fresh clone:" >&2
    tail -n 30 "$work/$target.log" >&2
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
