#!/usr/bin/env bash
# Builds the browser game and tests it: the WebAssembly harness under node
# against the native one, byte for byte, then the page in three engines
# (tests/web/run.mjs): Debian's chromium (playwright-core) and firefox-esr
# (puppeteer-core), both locked by tests/web/package-lock.json, and
# WebKitGTK (WebKitWebDriver), with a virtual screen and a null sound sink
# (tests/web/engine-env.sh).
# --no-build runs the browsers only, on the site and binary built last.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
if [ "${1:-}" = --no-build ]; then
  site=build/web/site
else
  site=$(scripts/web.sh --build | tail -n 1)
  # The native harness to compare with, and the board server the daily
  # hunt's page talks to.
  cmake --preset release >/dev/null
  cmake --build --preset release --target eightgrounds eightgrounds-server
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  tests/web/compare-native.sh build/release/eightgrounds build/web/eightgrounds.js || status=1
fi
tests/web/engine-env.sh node tests/web/run.mjs "$site" build/release/eightgrounds || status=1
exit $status
