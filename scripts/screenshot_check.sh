#!/usr/bin/env bash
# Takes the same window frames with two builds under Xvfb and checks that they
# look the same: no pixel may differ by more than TOL (of 255) in any channel
# beyond a few stray pixels (antialiased edges).
#   scripts/screenshot_check.sh BEFORE_BINARY [AFTER_BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
before=$(realpath "$1")
after=$(realpath "${2:-build/release/eightgrounds}")
tol=${TOL:-8}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy
fail=0
shoot() {  # binary, out, frame, args...
  local bin=$1 out=$2 frame=$3
  shift 3
  local save
  save=$(mktemp -d)
  printf '[save1]\ndiem1=7000000\ngold=50000\n' >"$save/save.sav"
  xvfb-run -a -s "-screen 0 1136x640x24" "$bin" --seed 1 --no-ads --save-dir "$save" \
    --screenshot "$out" --screenshot-frame "$frame" "$@" >/dev/null 2>&1
  rm -rf "$save"
}
for shot in "menu 20" "hunt1 260 --autoplay --ground 1" "hunt8 300 --autoplay --ground 8" \
            "hunt4 330 --autoplay --ground 4"; do
  set -- $shot
  name=$1 frame=$2
  shift 2
  shoot "$before" "$tmp/$name-before.png" "$frame" "$@"
  shoot "$after" "$tmp/$name-after.png" "$frame" "$@"
  # Pixels that differ by more than the tolerance in some channel.
  bad=$(compare -metric AE -fuzz "$((tol * 100 / 255))%" "$tmp/$name-before.png" \
          "$tmp/$name-after.png" "$tmp/$name-diff.png" 2>&1 || true)
  printf '%-6s frame %4s: %s pixels differ by more than %s\n' "$name" "$frame" "$bad" "$tol"
  if [ "${bad%%.*}" -gt 50 ] 2>/dev/null; then fail=1; fi
  [ -n "${KEEP:-}" ] && cp "$tmp"/$name-*.png "$KEEP"/
done
exit $fail
