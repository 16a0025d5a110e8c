#!/usr/bin/env bash
# Installs what building and testing the browser game need, on Debian (on top
# of scripts/setup.sh): Emscripten, node, Debian's chromium for the browser
# tests, and the font subsetter.
set -euo pipefail
packages=(emscripten node-acorn nodejs chromium python3-fonttools python3-brotli imagemagick)
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi
