#!/usr/bin/env bash
# Window figures under Xvfb (software rendering): CPU share and peak memory of
# the built-in player over three levels of ground 8, and the CPU share of the
# main menu left idle: over its whole run, start-up included, and once it has
# settled (utime + stime from /proc over 20 s, from 9 s after start).
#   scripts/window_figures.sh [BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/release/eightgrounds}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '[save1]\ndiem1=7000000\ngold=50000\n' >"$tmp/save.sav"
export SDL_AUDIODRIVER=dummy
run() {  # label, seconds (0 = until it quits), arguments...
  local label=$1 secs=$2
  shift 2
  local t=(/usr/bin/time -v -o "$tmp/time")
  if [ "$secs" != 0 ]; then
    xvfb-run -a -s "-screen 0 1136x640x24" "${t[@]}" timeout -s INT "$secs" "$bin" "$@" >/dev/null 2>&1 || true
  else
    xvfb-run -a -s "-screen 0 1136x640x24" "${t[@]}" "$bin" "$@" >/dev/null 2>&1 || true
  fi
  awk -v label="$label" -F': ' '
    /User time/ {u=$2} /System time/ {s=$2} /Elapsed/ {e=$2} /Maximum resident/ {m=$2}
    END {n=split(e, p, ":"); secs=0; for (i=1;i<=n;i++) secs=secs*60+p[i];
         printf "%-34s %6.1f s  CPU %5.1f %%  peak %6.1f MB\n", label, secs, 100*(u+s)/secs, m/1024}' "$tmp/time"
}
run "hunt: ground 8, three levels (40 s)" 40 --autoplay --ground 8 --levels 3 --seed 7 --save-dir "$tmp"
run "idle main menu (20 s)" 20 --seed 7 --save-dir "$tmp"

# The idle menu once settled.
share=$(scripts/steady_cpu.sh "$bin" 9 20 --seed 7 | awk '{print $(NF - 1)}')
printf "%-34s %6.1f s  CPU %5.2f %%\n" "idle main menu, settled (20 s)" 20 "$share"
