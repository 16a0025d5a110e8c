#!/usr/bin/env bash
# Steady-state CPU share of the game in a window under Xvfb.
# Without game arguments: the built-in player's hunt on ground 8 over three
# levels, counted over the frames of a running level only (the game keeps
# the account itself: process CPU time, every thread, over wall time; ready
# bands, level ends and the screens between are left out).
# With game arguments (the idle menu: --seed 7): utime + stime from /proc
# over SAMPLE_S seconds, from WAIT_S seconds after start.
#   scripts/steady_cpu.sh [BINARY] [WAIT_S] [SAMPLE_S] [GAME ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/release/eightgrounds}")
wait_s=${2:-8}
sample_s=${3:-10}
shift $(($# < 3 ? $# : 3))
if [ $# -eq 0 ]; then
  read -r share _ < <(scripts/window_run.sh "$bin" nowm 0 --autoplay --ground 8 --levels 3 --seed 7)
  echo "hunt steady state (ground 8, running-level frames of three levels): CPU $share %"
  exit 0
fi
label="steady state ($sample_s s)"
args=("$@")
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
