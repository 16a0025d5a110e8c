#!/usr/bin/env bash
# Builds the browser game and tests it: the page in Debian's chromium
# (playwright-core, locked by tests/web/package-lock.json), and the
# WebAssembly harness under node against the native one, byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
site=$(scripts/web.sh --build | tail -n 1)
# The native harness to compare with.
cmake --preset release >/dev/null
cmake --build --preset release --target eightgrounds
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
status=0
node tests/web/run.mjs "$site" build/release/eightgrounds || status=1
tests/web/compare-native.sh build/release/eightgrounds build/web/eightgrounds.js || status=1
exit $status
