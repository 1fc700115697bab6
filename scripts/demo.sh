#!/usr/bin/env bash
# The demo of `make demo`: builds the index of the bundled ZIP code data with
# the qvx tool of a finished build, then runs lookups of every kind.
#   scripts/demo.sh BUILD_DIR     (BUILD_DIR holds tools/qvx, e.g. build/release)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
qvx="$build/tools/qvx"
data="$root/data/us-zipcodes.csv"
index="$build/demo/us-zipcodes.qvx"

if [ ! -x "$qvx" ]; then
  echo "demo: $qvx not found; build first (make release)" >&2
  exit 2
fi
mkdir -p "$(dirname "$index")"
# Paths in messages read best relative to the source tree.
cd "$root"
data="$(realpath --relative-to=. "$data")"
index="$(realpath --relative-to=. "$index")"

# Shows a command as a user types it, then its output, long lists shortened.
show() {
  printf '\n$ qvx'
  printf ' %q' "$@"
  printf '\n'
  local output status=0
  output="$("$qvx" "$@" 2>&1)" || status=$?
  local lines
  lines="$(printf '%s\n' "$output" | wc -l)"
  if [ "$lines" -gt 12 ]; then
    printf '%s\n' "$output" | head -n 8
    echo "... ($lines lines in all)"
  else
    printf '%s\n' "$output"
  fi
  if [ "$status" -ne 0 ]; then echo "(exit status $status)"; fi
}

# The bundled data's own date, as the build configured it for the default
# index (QVX_BUNDLED_DATA_DATE), never the clone's file times: a fresh clone
# does not make old data look new.
data_date="$(sed -n 's/^QVX_BUNDLED_DATA_DATE:[A-Z]*=//p' "$build/CMakeCache.txt")"
if [ -z "$data_date" ]; then
  echo "demo: no QVX_BUNDLED_DATA_DATE in $build/CMakeCache.txt" >&2
  exit 2
fi

echo "== Building the index of the bundled data"
printf '$ qvx build %q %q --date %q\n' "$data" "$index" "$data_date"
start=$(date +%s%N)
"$qvx" build "$data" "$index" --date "$data_date"
end=$(date +%s%N)
echo "built in $(( (end - start) / 1000000 )) ms, $(stat -c %s "$index") bytes"

export QVX_INDEX="$index"
echo
echo "== Lookups (QVX_INDEX=$index)"
show zip 90210
show city "Beverly Hills" CA
show state RI
show cities VT
show states-of Springfield
show states
show state-name NY
show state-code "New York"
show info
show zip 90210 --json
show zip 00000
