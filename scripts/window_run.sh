#!/usr/bin/env bash
# One run of the game in a window under Xvfb, with or without a window
# manager (openbox), and its cost: the CPU share of a core over the frames
# of a running level only (ready bands, level ends and the screens between
# left out), over the whole run, and the peak resident memory; and of the
# running level's share, the drawing thread's own (the rest is the picture
# workers and the sound).
#   scripts/window_run.sh BINARY wm|nowm SECONDS(0 = until it quits) GAME ARGUMENTS...
# Prints: running_cpu_pct whole_cpu_pct peak_mb running_drawing_thread_pct
set -euo pipefail
bin=$(realpath "$1")
wm=$2
secs=$3
shift 3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '[save1]\ndiem1=7000000\ngold=50000\n' >"$tmp/save.sav"
export SDL_AUDIODRIVER=dummy EG_CPU_REPORT="$tmp/cpu"
game=(/usr/bin/time -f %M -o "$tmp/peak")
[ "$secs" != 0 ] && game+=(timeout -s TERM "$secs")
game+=("$bin" "$@" --save-dir "$tmp")
if [ "$wm" = wm ]; then
  # The window manager first, then the game once it has taken the screen.
  xvfb-run -a -s "-screen 0 1136x640x24" sh -c \
    'openbox >/dev/null 2>&1 & sleep 1; "$@"; kill $! 2>/dev/null || true' sh "${game[@]}" \
    >/dev/null 2>&1 || true
else
  xvfb-run -a -s "-screen 0 1136x640x24" "${game[@]}" >/dev/null 2>&1 || true
fi
[ -s "$tmp/cpu" ] || { echo "window_run.sh: the game wrote no CPU report" >&2; exit 1; }
awk -v peak="$(tail -n1 "$tmp/peak")" '{
  for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
  run = v["running_wall_s"] > 0 ? 100 * v["running_cpu_s"] / v["running_wall_s"] : 0
  main = v["running_wall_s"] > 0 ? 100 * v["running_main_cpu_s"] / v["running_wall_s"] : 0
  printf "%.2f %.2f %.1f %.2f\n", run, 100 * v["total_cpu_s"] / v["total_wall_s"], peak / 1024, main
}' "$tmp/cpu"
