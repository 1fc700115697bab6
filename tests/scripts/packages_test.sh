#!/usr/bin/env bash
# scripts/packages.sh against a fake dpkg-query, apt-get, sudo and id: which
# packages it finds missing, what it runs to install them, and how it stops
# when it cannot. Nothing is installed; everything happens in a temporary
# folder. The README's install lines must be the script's.
#
#   tests/scripts/packages_test.sh SOURCE_DIR
set -uo pipefail

source_dir=$(cd "$1" && pwd)
script="$source_dir/scripts/packages.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A PATH of the fakes and the few real tools the script uses, and nothing
# else, so that no real sudo or apt-get can be reached.
bin="$work/bin"
mkdir -p "$bin"
for tool in bash env grep paste cat; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
cat >"$bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
# dpkg-query -W -f='${Status}' PACKAGE: installed when listed in $FAKE_INSTALLED;
# a package in $FAKE_REMOVED has only its configuration files left.
# Without a package (-W -f=FORMAT): the lines of $FAKE_PROVIDES, each the
# status and the Provides field of an installed package.
if [ $# -eq 2 ]; then cat "$FAKE_PROVIDES"; exit 0; fi
package=${!#}
if grep -qx "$package" "$FAKE_INSTALLED"; then printf 'install ok installed'; exit 0; fi
if grep -qx "$package" "$FAKE_REMOVED"; then printf 'deinstall ok config-files'; exit 0; fi
echo "dpkg-query: no packages found matching $package" >&2
exit 1
EOF
cat >"$bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >>"$FAKE_LOG"
EOF
cat >"$bin/id" <<'EOF'
#!/usr/bin/env bash
echo "$FAKE_UID"
EOF
cat >"$work/sudo" <<'EOF'
#!/usr/bin/env bash
echo "sudo" >>"$FAKE_LOG"
exec "$@"
EOF
chmod +x "$bin"/* "$work/sudo"

export FAKE_INSTALLED="$work/installed" FAKE_REMOVED="$work/removed" FAKE_LOG="$work/log"
export FAKE_PROVIDES="$work/provides"
: >"$FAKE_PROVIDES"
read -r -a demo <<<"$("$script" list demo)"
read -r -a test <<<"$("$script" list test)"

# Runs the script with the fakes: installed packages, uid, sudo or not.
# Sets out, err, status and calls (what apt-get and sudo were asked).
run() {
  local installed=$1 uid=$2 with_sudo=$3
  shift 3
  printf '%s\n' $installed >"$FAKE_INSTALLED"
  : >"$FAKE_REMOVED"
  [ -z "${REMOVED:-}" ] || printf '%s\n' $REMOVED >"$FAKE_REMOVED"
  : >"$FAKE_LOG"
  rm -f "$bin/sudo"
  [ "$with_sudo" = no ] || ln -s "$work/sudo" "$bin/sudo"
  out=$(PATH="$bin" FAKE_UID=$uid "$bin/bash" "$script" "$@" 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
  calls=$(cat "$FAKE_LOG")
}

expect() {  # expect NAME ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1: got '$2', want '$3'"
}

# The lists: make is on both, the demo's packages are part of the tests'.
for p in make "${demo[@]}"; do
  printf '%s\n' "${test[@]}" | grep -qx "$p" || fail "test list lacks $p"
done
printf '%s\n' "${demo[@]}" | grep -qx make || fail "demo list lacks make"
expect "no repeats in the test list" "$(printf '%s\n' "${test[@]}" | sort | uniq -d)" ""

# Everything present: nothing to do, nothing run.
run "${test[*]}" 0 yes ensure test
expect "all present: status" "$status" 0
expect "all present: calls" "$calls" ""
run "${test[*]}" 0 yes missing test
expect "all present: missing" "$out" ""

# Missing packages, and one whose configuration files alone are left.
present=$(printf '%s\n' "${test[@]}" | grep -vx -e clang -e valgrind -e sqlite3)
REMOVED=sqlite3 run "$present" 0 yes missing test
expect "missing" "$out" "clang sqlite3 valgrind"
run "${demo[*]}" 1000 no ensure demo
expect "demo present, tests not: status" "$status" 0

# A package that an installed one provides is present: NodeSource's nodejs
# provides npm (and conflicts with Debian's npm, so asking for it would fail).
printf 'install ok installed\tnodejs-dev, npm (= 10.8.2)\n' >"$FAKE_PROVIDES"
run "$(printf '%s\n' "${test[@]}" | grep -vx npm)" 0 yes missing test
expect "provided npm: missing" "$out" ""
printf 'deinstall ok config-files\tnpm\n' >"$FAKE_PROVIDES"
run "$(printf '%s\n' "${test[@]}" | grep -vx npm)" 0 yes missing test
expect "npm provided by a removed package: missing" "$out" "npm"
: >"$FAKE_PROVIDES"

# As root: apt-get directly, for exactly the missing packages, one line said.
REMOVED=sqlite3 run "$present" 0 yes ensure test
expect "root: status" "$status" 0
expect "root: calls" "$calls" "apt-get update -qq
apt-get install -y -qq --no-install-recommends clang sqlite3 valgrind"
expect "root: message lines" "$(grep -c . <<<"$err")" 1
grep -q "clang sqlite3 valgrind" <<<"$err" || fail "root: message does not name the packages: $err"

# Not root, sudo present: through sudo.
run "make cmake" 1000 yes ensure demo
expect "sudo: status" "$status" 0
expect "sudo: calls" "$calls" "sudo
apt-get update -qq
sudo
apt-get install -y -qq --no-install-recommends g++ libcli11-dev nlohmann-json3-dev pkgconf libmicrohttpd-dev"

# Not root, no sudo: stops with the exact line, installs nothing.
run "make cmake" 1000 no ensure demo
expect "no sudo: status" "$status" 1
expect "no sudo: calls" "$calls" ""
grep -qx "  apt-get install g++ libcli11-dev nlohmann-json3-dev pkgconf libmicrohttpd-dev" <<<"$err" ||
  fail "no sudo: the apt-get line is missing: $err"

# Usage errors.
run "" 0 no ensure everything
expect "unknown set: status" "$status" 2
run "" 0 no frobnicate demo
expect "unknown command: status" "$status" 2

# The README's install lines are the script's.
for set in demo test; do
  line=$("$script" apt-line $set)
  grep -qxF "$line" "$source_dir/README.md" || fail "README.md lacks the line: $line"
done

[ $failures -eq 0 ] && echo "packages_test: all cases pass"
exit $((failures > 0))
