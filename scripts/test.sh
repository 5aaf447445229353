#!/usr/bin/env bash
# Builds Korvel and runs every test. Installs missing Debian packages first.
#   scripts/test.sh               plain build
#   scripts/test.sh sanitize      AddressSanitizer + UndefinedBehaviorSanitizer build
#   scripts/test.sh unprivileged  the plain build's tests again as an ordinary user
#                                 (run as root; skipped where there is no such user)
# The tests write only below a private temporary directory made for the run
# (TMPDIR, the runtime directory and the settings file point there), which
# goes when the run ends.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
flavour="${1:-plain}"
jobs="${KORVEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

# A private temporary area for the tests of this run, owned by `owner`.
private_tmp() {
  local owner="$1" dir
  dir="$(mktemp -d "${TMPDIR:-/tmp}/korvel-tests-XXXXXX")"
  chmod 0700 "$dir"
  if [ -n "$owner" ]; then chown "$owner" "$dir"; fi
  echo "$dir"
}

case "$flavour" in
  plain|sanitize)
    "$root/scripts/deps.sh"
    "$root/scripts/build.sh" "$flavour"
    if [ "$flavour" = plain ]; then dir="$root/build"; else dir="$root/build-asan"; fi
    tmp="$(private_tmp "")"
    trap 'rm -rf "$tmp"' EXIT
    TMPDIR="$tmp" XDG_RUNTIME_DIR="$tmp" KORVEL_SETTINGS="$tmp/settings.reg" \
      ctest --test-dir "$dir" --output-on-failure -j "$jobs"
    ;;
  unprivileged)
    if [ "$(id -u)" -ne 0 ]; then
      echo "unprivileged: already running as an ordinary user ($(id -un)), nothing more to do"
      exit 0
    fi
    user="${KORVEL_TEST_USER:-nobody}"
    if ! id "$user" >/dev/null 2>&1 || ! command -v runuser >/dev/null 2>&1; then
      echo "unprivileged: no user '$user' or no runuser here, skipped"
      exit 0
    fi
    if [ ! -f "$root/build/tests/test-runs.txt" ]; then "$root/scripts/test.sh" plain; fi
    tmp="$(private_tmp "$user")"
    trap 'rm -rf "$tmp"' EXIT
    failed=0
    bin="$root/build/tests"
    libdir="$root/build"
    host=""
    # A checkout the user cannot reach (below /root, say): its tests and the
    # library are copied into the user's private area first.
    if ! runuser -u "$user" -- test -r "$root/build/libkorvel.so" -a -x "$bin"; then
      mkdir -p "$tmp/bin" "$tmp/lib"
      cp -a "$bin"/. "$tmp/bin/"
      cp -a "$root"/build/libkorvel.so* "$tmp/lib/"
      if [ -x "$root/build/bin/korvel" ]; then
        cp -a "$root/build/bin/korvel" "$tmp/lib/korvel"
        host="$tmp/lib/korvel"
      fi
      chown -R "$user" "$tmp/bin" "$tmp/lib"
      bin="$tmp/bin"
      libdir="$tmp/lib"
    fi
    # Each test file's run (its program and the filter that selects its
    # cases, as CTest runs it) runs as the user, in parallel.
    run_one() {
      local exe="$1" filter="$2" name="$3" log
      log="$(runuser -u "$user" -- env -i PATH="$PATH" HOME="$tmp" TMPDIR="$tmp" XDG_RUNTIME_DIR="$tmp" \
               KORVEL_SETTINGS="$tmp/settings.reg" KORVEL_TEST=1 LD_LIBRARY_PATH="$libdir" KORVEL_HOST="$host" \
               "$bin/$exe" --gtest_brief=1 --gtest_filter="$filter" 2>&1)" || {
        echo "FAILED as $user: $name"; echo "$log" | tail -n 40; return 1; }
    }
    export -f run_one
    export user tmp libdir host bin
    xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1" "$2"' < "$root/build/tests/test-runs.txt" || failed=1
    if [ "$failed" -ne 0 ]; then echo "tests failed as user $user"; exit 1; fi
    echo "all tests passed as user $user"
    ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
