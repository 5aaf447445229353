#!/usr/bin/env bash
# Builds Korvel and runs the korvel host on a project file (an embedded SQLite database).
#   scripts/run.sh [project-file] [korvel arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" plain >/dev/null
project="${1:-$root/build/demo.korvel}"; shift || true
"$root/build/bin/korvel" --version
if [ "$#" -eq 0 ]; then set -- demo; fi
exec "$root/build/bin/korvel" --project "$project" "$@"
