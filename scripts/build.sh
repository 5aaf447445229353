#!/usr/bin/env bash
# Configures and builds one flavour of the tree.
#   scripts/build.sh [plain|sanitize|fuzz] [extra cmake args...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
flavour="${1:-plain}"; shift || true
jobs="$(nproc 2>/dev/null || echo 2)"
case "$flavour" in
  plain)    dir="$root/build";        args=() ;;
  sanitize) dir="$root/build-asan";   args=(-DKORVEL_SANITIZE=ON -DKORVEL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
  fuzz)     dir="$root/build-fuzz";   args=(-DKORVEL_FUZZ=ON -DKORVEL_TESTS=OFF -DKORVEL_BENCH=OFF
                                            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" "${generator[@]}" "${args[@]}" "$@"
else
  cmake -S "$root" -B "$dir" "${args[@]}" "$@" >/dev/null
fi
cmake --build "$dir" -j "$jobs"
