#!/usr/bin/env bash
# The house style of .clang-format over every C++ file of the repository.
#
#   scripts/format.sh check   lists the files that differ from the style; fails if any
#   scripts/format.sh fix     rewrites those files in place
#
# The files are the ones git tracks, or, outside a git checkout, every .cc
# and .h file under the source tree but build/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null 2>&1; then
  echo "format: $format is missing (Debian package: clang-format)" >&2
  exit 1
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cc' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.cc' -o -name '*.h' \) -print | sort)
fi

differing=()
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  "$format" --style=file "$file" | cmp -s - "$file" || differing+=("$file")
done

case ${1:-check} in
  check)
    if [ ${#differing[@]} -gt 0 ]; then
      echo "format: ${#differing[@]} files differ from .clang-format (make format fixes them):" >&2
      printf '  %s\n' "${differing[@]}" >&2
      exit 1
    fi
    echo "format: ${#files[@]} files in the house style"
    ;;
  fix)
    [ ${#differing[@]} -eq 0 ] || "$format" --style=file -i "${differing[@]}"
    [ ${#differing[@]} -eq 0 ] || printf 'formatted %s\n' "${differing[@]}"
    ;;
  *)
    echo "usage: $0 check|fix" >&2
    exit 2
    ;;
esac
