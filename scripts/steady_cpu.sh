#!/usr/bin/env bash
# Steady-state CPU share of a hunt in a window under Xvfb: the built-in player
# on ground 8; utime + stime from /proc over 10 s, sampled once the level runs
# (8 s after start), so start-up is left out.
#   scripts/steady_cpu.sh [BINARY] [WAIT_S] [SAMPLE_S]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/release/eightgrounds}")
wait_s=${2:-8}
sample_s=${3:-10}
tmp=$(mktemp -d)
printf '[save1]\ndiem1=7000000\ngold=50000\n' >"$tmp/save.sav"
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1136x640x24" "$bin" --autoplay --ground 8 --levels 3 --seed 7 \
  --save-dir "$tmp" >/dev/null 2>&1 &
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
awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$sample_s" \
  'BEGIN {printf "hunt steady state (ground 8, %d s): CPU %.1f %%\n", s, 100 * (b - a) / hz / s}'
# TERM, not INT: a job a script starts in the background ignores SIGINT.
kill -TERM "$pid" 2>/dev/null || true
wait "$runner" 2>/dev/null || true
rm -rf "$tmp"
