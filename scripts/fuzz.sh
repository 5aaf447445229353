#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time.
#   scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" fuzz
shopt -s nullglob
status=0
for target in "$root"/build-fuzz/fuzz/*_fuzz; do
  name="$(basename "$target")"
  corpus="$root/build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  if [ -d "$root/fuzz/seeds/$name" ]; then seeds=("$root/fuzz/seeds/$name"); fi
  # Each target's error trace of this run stays beside its log.
  trace="$root/build-fuzz/trace/$name"
  rm -rf "$trace" && mkdir -p "$trace"
  echo "== fuzzing $name for ${seconds}s"
  if ! ORVEXLOG="$trace" ASAN_OPTIONS="detect_leaks=1" "$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
        -print_final_stats=0 "$corpus" "${seeds[@]}" >"$root/build-fuzz/$name.log" 2>&1; then
    echo "fuzz target $name failed:"; tail -n 40 "$root/build-fuzz/$name.log"; status=1
  fi
done
exit $status
