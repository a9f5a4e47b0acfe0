#!/usr/bin/env bash
# Installs what is needed, builds, and starts the desktop program kvaris on
# the default database. Arguments go to kvaris (--ini FILE, --base DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Нет графического дисплея (DISPLAY не задан): окно программы kvaris открыть нельзя." >&2
  echo "Те же задачи выполняет без окон kvaris-cli, например:" >&2
  echo "  ./build/app/kvaris-cli db open --org-name \"Моя организация\"" >&2
  echo "  ./build/app/kvaris-cli --help" >&2
  exit 1
fi
exec ./build/app/kvaris "$@"
