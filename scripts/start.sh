#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program's main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec ./build/app/kvaris-cli "${@:---help}"
