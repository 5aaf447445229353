#!/usr/bin/env bash
# Builds the library and the korvel host, then runs the host on a project file
# (an embedded SQLite database). The tests and benchmarks are not built here:
# scripts/test.sh builds and runs those. What the build says goes to stderr,
# so stdout holds only what korvel prints.
#   scripts/run.sh [project-file] [korvel command...]   (default: build/demo.korvel demo)
#   scripts/run.sh --korvel-option...                   (passed to korvel as they are)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build"
jobs="$(nproc 2>/dev/null || echo 2)"
"$root/scripts/deps.sh" run >&2
# The same build directory and configuration as `scripts/build.sh plain`, so
# scripts/test.sh goes on from what this built.
if [ ! -f "$dir/CMakeCache.txt" ]; then
  echo "run.sh: building the library and the korvel host in $dir on $jobs cores; a first build takes a few minutes" >&2
else
  echo "run.sh: bringing the library and the korvel host up to date" >&2
fi
KORVEL_TARGET=korvel_host "$root/scripts/build.sh" plain >&2
korvel="$dir/bin/korvel"
"$korvel" --version >&2
if [ "$#" -gt 0 ] && [ "${1#-}" != "$1" ]; then exec "$korvel" "$@"; fi
project="${1:-$dir/demo.korvel}"; shift || true
if [ "$#" -eq 0 ]; then set -- demo; fi
# demo makes the project when it does not exist yet: the user hears where.
if [ "$1" = demo ] && [ ! -e "$project" ]; then
  rc=0
  "$korvel" --project "$project" "$@" || rc=$?
  if [ "$rc" -eq 0 ] && [ -f "$project" ]; then
    echo "run.sh: created $project with the sample LV; later runs open it (delete it to start afresh)" >&2
  fi
  exit "$rc"
fi
exec "$korvel" --project "$project" "$@"
