#!/usr/bin/env bash
# Where a window's memory is at its peak: the game under Xvfb (as
# window_run.sh runs it), its resident memory read from /proc every 0.1 s,
# and the mappings at the highest reading sorted into the program and its
# libraries, the malloc heap, other anonymous memory (large blocks, the
# threads' malloc arenas), thread stacks and the frame shared with X.
#   scripts/memory_breakdown.sh [BINARY] [SECONDS (0 = until it quits)] [GAME ARGUMENTS...]
# With no game arguments: the three-level ground 8 hunt of the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/release/eightgrounds}")
secs=${2:-0}
shift $(($# > 2 ? 2 : $#))
[ $# -gt 0 ] || set -- --autoplay --ground 8 --levels 3 --seed 7
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '[save1]\ndiem1=7000000\ngold=50000\n' >"$tmp/save.sav"
cat >"$tmp/watch.sh" <<'WATCH'
#!/usr/bin/env bash
# watch.sh OUT SECONDS BINARY ARGS...: runs the game, keeps smaps at its peak.
out=$1 secs=$2
shift 2
"$@" >/dev/null 2>&1 &
pid=$!
best=0 start=$SECONDS
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^Rss:/{print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || true)
  if [ -n "$rss" ] && [ "$rss" -gt "$best" ]; then
    cat "/proc/$pid/smaps" >"$out.part" 2>/dev/null && mv "$out.part" "$out" && best=$rss
    grep '^Threads' "/proc/$pid/status" >"$out.threads" 2>/dev/null || true
  fi
  if [ "$secs" != 0 ] && [ $((SECONDS - start)) -ge "$secs" ]; then kill -TERM "$pid"; fi
  sleep 0.1
done
wait "$pid" 2>/dev/null || true
WATCH
chmod +x "$tmp/watch.sh"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1136x640x24" \
  "$tmp/watch.sh" "$tmp/smaps" "$secs" "$bin" "$@" --save-dir "$tmp" >/dev/null 2>&1 || true
[ -s "$tmp/smaps" ] || { echo "memory_breakdown.sh: no reading of the game's memory" >&2; exit 1; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $(cat "$tmp/smaps.threads" 2>/dev/null)"
python3 - "$tmp/smaps" <<'PY'
import collections, re, sys
kinds = collections.Counter()
libs = collections.Counter()
stacks = 0
cur = None
for line in open(sys.argv[1]):
    m = re.match(r"^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \S+\s*(.*)$", line)
    if m:
        size = int(m.group(2), 16) - int(m.group(1), 16)
        name = m.group(3).strip()
        if "SYSV" in name:
            cur = "frame shared with X (MIT-SHM)"
        elif name.startswith("/"):
            cur = "program, libraries, locale files"
            lib = name.rsplit("/", 1)[-1]
        elif name == "[heap]":
            cur = "malloc heap (brk)"
        elif name == "[stack]":
            cur = "main thread's stack"
        elif name == "" and size == 8 << 20:
            cur = "other threads' stacks"
            stacks += 1
        elif name == "":
            cur = "anonymous maps (large blocks, thread arenas)"
        else:
            cur = "kernel ([vdso], [vvar])"
        continue
    if line.startswith("Rss:"):
        kb = int(line.split()[1])
        kinds[cur] += kb
        if cur.startswith("program"):
            libs[lib] += kb
total = sum(kinds.values())
print(f"resident at the peak: {total / 1024:.1f} MB")
for k, v in kinds.most_common():
    extra = f"  ({stacks} threads)" if k.startswith("other threads") else ""
    print(f"  {v / 1024:7.1f} MB  {k}{extra}")
print(f"  files mapped: {len(libs)}; the largest:")
for k, v in libs.most_common(12):
    print(f"  {v / 1024:7.2f} MB  {k}")
PY
