#!/usr/bin/env bash
# Records everything the game's rules decide (every scenario script, a few
# autoplay runs and a hash of every frame's draw list) so that a change meant
# to keep the rules can be checked against the output before it.
#   scripts/same_output.sh record DIR   # keep the outputs of this build in DIR
#   scripts/same_output.sh check DIR    # compare this build with DIR
set -uo pipefail
cd "$(dirname "$0")/.."
mode=${1:?record or check}
ref=${2:?directory}
bin=build/release/eightgrounds
drawhash=build/release/bench/eg_drawhash
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for s in tests/scenarios/*.egs; do
  n=$(basename "$s" .egs)
  "$bin" --headless --seed 7 --script "$s" >"$out/$n.out" 2>&1
  echo "rc=$?" >>"$out/$n.out"
done
save=$(mktemp -d)
printf '[save1]\ndiem1=7000000\ngold=50000\n' >"$save/save.sav"
for g in 1 4 8; do
  for seed in 3 7; do
    d=$(mktemp -d)
    cp "$save/save.sav" "$d/"
    "$bin" --headless --autoplay --ground $g --levels 3 --seed $seed --save-dir "$d" \
      >"$out/autoplay-g$g-s$seed.out" 2>&1
    echo "rc=$?" >>"$out/autoplay-g$g-s$seed.out"
    cat "$d/save.sav" >>"$out/autoplay-g$g-s$seed.out"
    rm -rf "$d"
  done
done
rm -rf "$save"
[ -x "$drawhash" ] && "$drawhash" >"$out/drawhash.out" 2>&1
if [ "$mode" = record ]; then
  rm -rf "$ref" && mkdir -p "$ref" && cp "$out"/* "$ref"/
  echo "recorded $(ls "$ref" | wc -l) outputs in $ref"
else
  if diff -r "$ref" "$out" >/dev/null; then
    echo "same output: $(ls "$out" | wc -l) files"
  else
    diff -r "$ref" "$out" | head -20
    echo "OUTPUT DIFFERS"
    exit 1
  fi
fi
