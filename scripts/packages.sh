#!/usr/bin/env bash
# The Debian packages that each front-door command needs, in one place:
# `make demo`, `make test` and .ci/run ask this script, and a test checks the
# README's install lines against it.
#
#   scripts/packages.sh list SET       the packages of SET, one line
#   scripts/packages.sh apt-line SET   the `sudo apt-get install ...` line of SET
#   scripts/packages.sh missing SET    the packages of SET not installed, one line
#   scripts/packages.sh ensure SET     installs what is missing: directly as
#                                    root, else through sudo; when neither
#                                    can, prints the apt-get line and fails
#
# SET is `demo` (release build and the demo) or `test` (every test, the
# benchmark, fuzzing, formatting, the Python bindings).
set -euo pipefail

demo_packages=(make cmake g++ libcli11-dev nlohmann-json3-dev pkgconf libmicrohttpd-dev)
test_packages=("${demo_packages[@]}"
  ninja-build ccache binutils clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev sqlite3 valgrind
  python3-dev python3-pip python3-setuptools python3-pytest python3-pandas python3-dask
  python3-distributed pybind11-dev python3-pybind11 nodejs npm
  chromium chromium-driver python3-selenium wrk nginx curl)

usage() {
  echo "usage: $0 list|apt-line|missing|ensure demo|test" >&2
  exit 2
}

[ $# -eq 2 ] || usage
case $2 in
  demo) packages=("${demo_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  *) usage ;;
esac

# The names that installed packages provide: NodeSource's nodejs, for one,
# provides npm and conflicts with Debian's npm, which must then not be asked for.
provided_names() {
  local status provides item items
  dpkg-query -W -f='${Status}\t${Provides}\n' 2>/dev/null | while IFS=$'\t' read -r status provides; do
    [ "$status" = "install ok installed" ] || continue
    IFS=',' read -r -a items <<<"$provides"
    for item in "${items[@]}"; do
      item=${item# }
      echo "${item%% *}"
    done
  done
}

# A package counts as present when dpkg says it is installed, or when an
# installed package provides it.
missing_packages() {
  local p provided
  provided=$(provided_names || true)
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
    grep -qx -- "$p" <<<"$provided" && continue
    echo "$p"
  done
}

case $1 in
  list) echo "${packages[*]}" ;;
  apt-line) echo "sudo apt-get install ${packages[*]}" ;;
  missing) missing_packages | paste -sd' ' - ;;
  ensure)
    if ! command -v dpkg-query >/dev/null 2>&1; then
      echo "packages: dpkg-query not found: not a Debian system, so the packages are not checked" >&2
      echo "packages: they are: ${packages[*]}" >&2
      exit 0
    fi
    mapfile -t missing < <(missing_packages)
    [ ${#missing[@]} -gt 0 ] || exit 0
    if [ "$(id -u)" -eq 0 ]; then
      run=()
    elif command -v sudo >/dev/null 2>&1; then
      run=(sudo)
    else
      echo "packages: missing: ${missing[*]}" >&2
      echo "packages: install them as root, then run this again:" >&2
      echo "  apt-get install ${missing[*]}" >&2
      exit 1
    fi
    echo "packages: missing ${missing[*]}; running ${run[*]}${run[*]:+ }apt-get update and apt-get install" >&2
    "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"
    ;;
  *) usage ;;
esac
