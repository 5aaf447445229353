#!/usr/bin/env bash
# Configures and builds one flavour of the tree.
#   scripts/build.sh [plain|sanitize] [extra cmake args...]
# KORVEL_TARGET names the one target to build (all when unset); KORVEL_JOBS
# caps the parallel compiles (nproc when unset).
# plain:    g++, optimised, with line tables; the library, the host, the tests
#           and the benchmarks (build/).
# sanitize: clang with AddressSanitizer and UndefinedBehaviorSanitizer; the
#           library also carries libFuzzer's coverage, so this one build holds
#           the tests and the fuzz targets (build-asan/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
flavour="${1:-plain}"; shift || true
jobs="${KORVEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
case "$flavour" in
  plain)    dir="$root/build"; compiler=g++
            args=(-DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc
                  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG") ;;
  sanitize|fuzz)
            dir="$root/build-asan"; compiler=clang++
            args=(-DKORVEL_SANITIZE=ON -DKORVEL_FUZZ=ON -DKORVEL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
                  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
                  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
# A build directory configured for another compiler is started afresh:
# CMake cannot switch the compiler of an existing cache.
if [ -f "$dir/CMakeCache.txt" ]; then
  configured="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")"
  if [ "$(basename "$configured")" != "$compiler" ]; then rm -rf "$dir"; fi
fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" "${generator[@]}" "${args[@]}" "$@"
else
  cmake -S "$root" -B "$dir" "${args[@]}" "$@" >/dev/null
fi
target=()
if [ -n "${KORVEL_TARGET:-}" ]; then target=(--target "$KORVEL_TARGET"); fi
cmake --build "$dir" -j "$jobs" "${target[@]}"
