#!/usr/bin/env bash
# Installs every Debian package the project needs. Does nothing when they
# are all there already, so it is safe to run before every build.
#   scripts/setup.sh          what building, running and testing need
#   scripts/setup.sh --fuzz   also clang and libFuzzer for scripts/fuzz.sh
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libpugixml-dev libucl-dev
  libzip-dev zipcmp zipmerge ziptool
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core ccache poppler-utils
  python3-dbfread
  qt6-translations-l10n
  desktop-file-utils appstream dpkg-dev
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
