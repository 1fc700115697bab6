#!/usr/bin/env bash
# The build names its sources explicitly: every .cc file that git tracks must
# be named in the CMakeLists.txt of its own folder or of a folder above it,
# else it is silently left out of the build.
#
#   tests/scripts/source_lists_test.sh SOURCE_DIR
set -uo pipefail

cd "$1" || exit 2
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 0; }
missing=0
while IFS= read -r file; do
  dir=$(dirname "$file")
  found=no
  while :; do
    # The path relative to this folder, as its CMakeLists.txt would write it.
    relative=${file#"$dir"/}
    [ "$dir" = . ] && relative=$file
    if [ -f "$dir/CMakeLists.txt" ] && grep -qE "(^|[ /\"(])${relative//./\\.}([ )\"]|$)" "$dir/CMakeLists.txt"; then
      found=yes
      break
    fi
    [ "$dir" = . ] && break
    dir=$(dirname "$dir")
  done
  if [ $found = no ]; then
    echo "not in any CMakeLists.txt: $file" >&2
    missing=$((missing + 1))
  fi
done < <(git ls-files -- '*.cc')
[ $missing -eq 0 ] && echo "source_lists_test: every .cc file is named in the build"
exit $((missing > 0))
