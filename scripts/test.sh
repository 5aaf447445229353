#!/usr/bin/env bash
# Builds Korvel and runs every test. Installs missing Debian packages first.
#   scripts/test.sh            plain build
#   scripts/test.sh sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
flavour="${1:-plain}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$flavour"
case "$flavour" in
  plain) dir="$root/build" ;;
  sanitize) dir="$root/build-asan" ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
