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
ctest --preset "$preset"
