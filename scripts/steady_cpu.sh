#!/usr/bin/env bash
# Steady-state CPU share of the game in a window under Xvfb: utime + stime
# from /proc over SAMPLE_S seconds, from WAIT_S seconds after start, so that
# start-up is left out. By default the built-in player's hunt on ground 8,
# sampled for 10 s once the level runs (8 s after start); other arguments for
# the game (the idle menu: --seed 7) measure that run instead.
#   scripts/steady_cpu.sh [BINARY] [WAIT_S] [SAMPLE_S] [GAME ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/release/eightgrounds}")
wait_s=${2:-8}
sample_s=${3:-10}
shift $(($# < 3 ? $# : 3))
label="hunt steady state (ground 8, $sample_s s)"
args=(--autoplay --ground 8 --levels 3 --seed 7)
if [ $# -gt 0 ]; then
  label="steady state ($sample_s s)"
  args=("$@")
fi
tmp=$(mktemp -d)
printf '[save1]\ndiem1=7000000\ngold=50000\n' >"$tmp/save.sav"
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1136x640x24" "$bin" "${args[@]}" --save-dir "$tmp" >/dev/null 2>&1 &
runner=$!
pid=""
for _ in $(seq 50); do
  pid=$(pgrep -n -f "^$bin .*--save-dir $tmp" || true)
  [ -n "$pid" ] && break
  sleep 0.1
done
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep "$wait_s"
a=$(ticks)
sleep "$sample_s"
b=$(ticks)
hz=$(getconf CLK_TCK)
awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$sample_s" -v label="$label" \
  'BEGIN {printf "%s: CPU %.2f %%\n", label, 100 * (b - a) / hz / s}'
# TERM, not INT: a job a script starts in the background ignores SIGINT.
kill -TERM "$pid" 2>/dev/null || true
wait "$runner" 2>/dev/null || true
rm -rf "$tmp"
