#!/usr/bin/env bash
# Installs what building, playing and testing the game need, on Debian.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core libx11-dev
  nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick xdotool openbox
  libcpp-httplib-dev libsqlite3-dev libpq-dev postgresql python3)
"$(dirname "$0")/install-packages.sh" "${packages[@]}"
