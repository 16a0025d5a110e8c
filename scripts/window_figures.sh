#!/usr/bin/env bash
# Window figures under Xvfb (software rendering), with and without a window
# manager: the built-in player's hunt over three levels of ground 8 (CPU
# share of one core over the frames of a running level, over the whole run,
# and peak memory; REPEAT runs each, interleaved, medians; and the running
# level's share taken by the drawing thread alone), and the CPU share
# of the main menu left idle, over its whole run and once settled.
# CPU shares are process CPU time (every thread) over wall time; on a busy
# machine they only ever come out high, so the load is printed beside them.
#   [REPEAT=3] scripts/window_figures.sh [BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/release/eightgrounds}")
repeat=${REPEAT:-3}
hunt=(--autoplay --ground 8 --levels 3 --seed 7)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
for i in $(seq "$repeat"); do
  for wm in nowm wm; do
    echo "$wm $(scripts/window_run.sh "$bin" "$wm" 0 "${hunt[@]}")" >>"$out"
  done
done
python3 - "$out" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    wm, *v = line.split()
    runs.setdefault(wm, []).append([float(x) for x in v])
print("hunt: ground 8, three levels     running-level CPU   whole-run CPU   peak MB"
      "   drawing thread   (runs: running/whole/peak)")
for wm, label in (("nowm", "no window manager"), ("wm", "openbox")):
    r = runs.get(wm, [])
    if not r:
        continue
    med = [statistics.median(col) for col in zip(*r)]
    each = "  ".join(f"{a:.1f}/{b:.1f}/{c:.1f}" for a, b, c, _ in r)
    print(f"  {label:<30} {med[0]:9.2f} %      {med[1]:9.2f} %   {med[2]:7.1f}"
          f"   {med[3]:9.2f} %      ({each})")
PY
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
read -r _ idle _ < <(scripts/window_run.sh "$bin" nowm 20 --seed 7)
printf "%-34s CPU %5.2f %%\n" "idle main menu, whole run (20 s)" "$idle"
# The idle menu once settled.
share=$(scripts/steady_cpu.sh "$bin" 9 20 --seed 7 | awk '{print $(NF - 1)}')
printf "%-34s CPU %5.2f %%\n" "idle main menu, settled (20 s)" "$share"
