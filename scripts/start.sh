#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program's main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
# Without arguments: open the default database as the program does at
# start-up (a new database gets its first organisation by this name).
[ $# -gt 0 ] || set -- db open --org-name "Моя организация"
exec ./build/app/kvaris-cli "$@"
