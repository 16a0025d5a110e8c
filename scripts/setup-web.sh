#!/usr/bin/env bash
# Installs what building and testing the browser game need, on Debian (on top
# of scripts/setup.sh): Emscripten, node, Debian's chromium for the browser
# tests, and the font subsetter.
set -euo pipefail
packages=(emscripten node-acorn nodejs chromium python3-fonttools python3-brotli imagemagick)
command -v npm >/dev/null 2>&1 || packages+=(npm)
"$(dirname "$0")/install-packages.sh" "${packages[@]}"
