#!/usr/bin/env bash
# Sets everything up, builds the game and runs the whole test suite.
# With --asan it builds and runs the suite under the sanitizers instead.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=release
[ "${1:-}" = "--asan" ] && preset=asan
scripts/setup.sh
# Tests never need a display or a sound card.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
# The suite is bound by the processor: as many tests at once as there are
# cores (two at the least, eight at the most), so that none runs several
# times slower than alone against its time limit.
jobs=$(nproc)
[ "$jobs" -ge 2 ] || jobs=2
[ "$jobs" -le 8 ] || jobs=8
ctest --preset "$preset" -j "$jobs"
