#!/usr/bin/env bash
# The bash completion of qvx against the built tool: subcommands, options of
# the tool and of a subcommand, the choices of an option, files.
#
#   tests/scripts/completion_test.sh SOURCE_DIR QVX
set -uo pipefail

source_dir=$(cd "$1" && pwd)
qvx=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
complete() { :; }  # the script registers itself; not needed here
# shellcheck source=../../tools/qvx/qvx-completion.bash
source "$source_dir/tools/qvx/qvx-completion.bash"

# expect WANT WORD...: completing the last word of `qvx WORD...` gives WANT
# (sorted, as bash shows them).
expect() {
  local want=$1
  shift
  COMP_WORDS=("$qvx" "$@")
  COMP_CWORD=$#
  _qvx
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ' -)
  if [ "$got" != "$want" ]; then
    echo "FAIL: qvx $* <TAB>: got '$got', want '$want'" >&2
    failures=$((failures + 1))
  fi
}

expect "state state-code state-name states states-of" st
expect "build" bu
expect "--index" --ind
expect "--index" --index x.qvx --ind
expect "state-name" --index x.qvx state-n
expect "--json" zip --j
expect "--date" build --da
expect "first" build in.csv out.qvx --on-duplicate f
expect "error first last" build in.csv out.qvx --on-duplicate ""
touch "$work/data.csv"
expect "$work/data.csv" build "$work/da"
expect "$work/data.csv" --index "$work/d"
expect "" zip 9

[ $failures -eq 0 ] && echo "completion_test: all cases pass"
exit $((failures > 0))
