#!/usr/bin/env bash
# Makes the user guide's pictures from the real windows (offscreen, fixed
# size, generated organisation) and puts them in docs/images.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/tests/test_ui ] || bash scripts/build.sh
cmake --build build --target test_ui
mkdir -p docs/images
QT_QPA_PLATFORM=offscreen KVARIS_GUIDE_IMAGES="$PWD/docs/images" build/tests/test_ui --gtest_filter='GuideScreenshots.*'
ls -l docs/images
