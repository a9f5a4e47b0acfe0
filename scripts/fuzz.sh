#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 into build-fuzz and runs one.
#   scripts/fuzz.sh TARGET SECONDS [extra libFuzzer options]
# The seed inputs (and every input that once failed) live in
# fuzz/corpus_<TARGET without "fuzz_">; the growing corpus and any new
# failures go to build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET SECONDS}
seconds=${2:?usage: scripts/fuzz.sh TARGET SECONDS}
shift 2
bash scripts/setup.sh --fuzz
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
# The fuzz build is a second full build with another compiler: let ccache keep it.
command -v ccache >/dev/null && gen+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  cmake -S . -B build-fuzz "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DKVARIS_FUZZ=ON -DKVARIS_TESTS=OFF -DKVARIS_BENCH=OFF
fi
cmake --build build-fuzz --target "$target" --parallel 2
seeds="fuzz/corpus_${target#fuzz_}"
work="build-fuzz/corpus-$target"
artifacts="build-fuzz/artifacts-$target/"
mkdir -p "$work" "$artifacts"
dirs=("$work")
[ -d "$seeds" ] && dirs+=("$seeds")
exec "build-fuzz/fuzz/$target" -max_total_time="$seconds" -artifact_prefix="$artifacts" \
  -rss_limit_mb=2048 -timeout=10 "$@" "${dirs[@]}"
