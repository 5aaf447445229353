#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time, as many at
# once as the machine has cores.
#   scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
jobs="$(nproc 2>/dev/null || echo 2)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" sanitize
out="$root/build-asan"

# One target: its corpus, its seeds, its own error-trace directory and log.
fuzz_one() {
  local target="$1" name corpus trace seeds=()
  name="$(basename "$target")"
  corpus="$out/corpus/$name"
  trace="$out/trace/$name"
  mkdir -p "$corpus"
  rm -rf "$trace" && mkdir -p "$trace"
  if [ -d "$root/fuzz/seeds/$name" ]; then seeds=("$root/fuzz/seeds/$name"); fi
  echo "== fuzzing $name for ${seconds}s"
  if ! ORVEXLOG="$trace" ASAN_OPTIONS="detect_leaks=1" "$target" -max_total_time="$seconds" -timeout=5 \
        -rss_limit_mb=2048 -print_final_stats=0 "$corpus" "${seeds[@]}" >"$out/$name.log" 2>&1; then
    echo "fuzz target $name failed:"; tail -n 40 "$out/$name.log"; return 1
  fi
}
export -f fuzz_one
export root out seconds

shopt -s nullglob
targets=("$out"/fuzz/*_fuzz)
if ((${#targets[@]} == 0)); then echo "no fuzz targets were built" >&2; exit 1; fi
status=0
printf '%s\0' "${targets[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'fuzz_one "$0"' || status=1
if [ "$status" -eq 0 ]; then echo "${#targets[@]} fuzz targets ran clean"; fi
exit $status
