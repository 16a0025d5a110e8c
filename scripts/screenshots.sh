#!/bin/bash
# Retakes the screenshots in docs/ by playing the game in a virtual screen, as
# a player would, with clicks and keys. Needs the packages xvfb and xdotool.
# Run from the repository root after a release build:
#   scripts/screenshots.sh [build/release/eightgrounds]
set -euo pipefail
export SDL_AUDIODRIVER=dummy

session() {
  cd "$WORK"
  "$GAME_ABS" --seed 5 --save-dir "$WORK/save" &
  local pid=$!
  sleep 3
  local w
  w=$(xdotool search --sync --name "Eight Grounds" | head -1)
  shot() {  # F12 saves the window; keep it under its docs name
    xdotool key --window "$w" F12
    sleep 0.6
    local f
    f=$(ls -t eightgrounds-*.png | head -1)
    mv "$f" "$OUT/$1.png"
  }
  click() { xdotool mousemove --window "$w" "$1" "$2" click 1; }
  shot menu
  click 568 390; sleep 1.5; shot select
  click 213 280; sleep 0.8; shot ready
  sleep 3; shot hunt
  # Drag to look around, then the two strikes.
  xdotool mousemove --window "$w" 700 300 mousedown 1
  for x in 650 600 550 500 450 400; do xdotool mousemove --window "$w" $x 300; sleep 0.05; done
  xdotool mouseup 1; sleep 1
  xdotool key --window "$w" KP_2; sleep 0.12; shot strike_lightning
  sleep 3
  xdotool key --window "$w" KP_1; sleep 0.15; shot strike
  sleep 1
  click 760 32; sleep 0.6; shot pause
  # Restarts draw the level's field anew; keep one picture of each of the four
  # fields as docs/field1..4.png and delete the rest.
  for n in 1 2 3 4 5 6; do
    click 760 32; sleep 0.4; click 568 290; sleep 3.2; shot "field_try$n"
  done
  # Let the clock run out for the defeat summary.
  sleep 95; shot result_loss
  click 968 450; sleep 1.5
  xdotool key --window "$w" Escape; sleep 1
  click 96 64; sleep 1.5; shot store
  kill $pid
}
# Inside the virtual screen: the player's session.
if [ "${1:-}" = --session ]; then
  session
  exit 0
fi

GAME_ABS=$(realpath "${1:-build/release/eightgrounds}")
OUT=$(pwd)/docs
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export GAME_ABS OUT WORK
# A player with some gold and strikes, so that the store and the strikes show.
mkdir -p "$WORK/save"
printf '[save1]\ngold=2480\nset=3\nphao=3\ndiem1=16900\n' >"$WORK/save/save.sav"
xvfb-run -a -s "-screen 0 1136x640x24" bash "$(realpath "$0")" --session

# The completion summary: the built-in player wins level 1.
mkdir -p "$WORK/win"
(cd "$WORK" && xvfb-run -a -s "-screen 0 1136x640x24" "$GAME_ABS" --seed 3 --autoplay --no-ads \
  --save-dir "$WORK/win" --screenshot "$OUT/result.png" --screenshot-frame 600)
