#!/usr/bin/env bash
# Installs what building and testing the browser game need, on Debian (on top
# of scripts/setup.sh): Emscripten, node, the font subsetter, and the three
# browser engines of the tests (chromium, firefox-esr, WebKitGTK's driver)
# with the virtual screen and the sound server they run with.
set -euo pipefail
packages=(emscripten node-acorn nodejs chromium python3-fonttools python3-brotli imagemagick
  firefox-esr webkit2gtk-driver xvfb xauth pulseaudio pulseaudio-utils)
command -v npm >/dev/null 2>&1 || packages+=(npm)
"$(dirname "$0")/install-packages.sh" "${packages[@]}"
