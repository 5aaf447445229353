#!/usr/bin/env bash
# Installs the Debian packages that building and testing Korvel needs, when missing.
# Safe to run any number of times.
#   scripts/deps.sh       everything: library, host, tests, benchmarks, fuzz targets, sanitizers
#   scripts/deps.sh run   only what configuring the tree and building the library and host need
set -euo pipefail
packages=(cmake g++ make ninja-build pkg-config libgtest-dev libgmock-dev zlib1g-dev libsqlite3-dev)
if [ "${1:-all}" != run ]; then
  packages+=(libbenchmark-dev sqlite3 clang libclang-rt-14-dev)
fi
# Runs the command with its output kept back: a run that succeeds says
# nothing more, a failing one shows everything it said and fails.
quietly() {
  local log rc=0
  log="$(mktemp "${TMPDIR:-/tmp}/korvel-deps-XXXXXX")"
  "$@" >"$log" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then cat "$log" >&2; fi
  rm -f "$log"
  return "$rc"
}
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  quietly $SUDO apt-get update -qq
  quietly $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

# The browser that renders the HTML report in its test (skipped without it).
# Best effort: a machine that cannot install it still builds and tests.
if [ "${1:-all}" != run ] && ! command -v chromium >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: chromium"
  if ! { quietly $SUDO apt-get update -qq &&
         quietly $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends chromium; }; then
    echo "chromium could not be installed: the browser test will be skipped"
  fi
fi
