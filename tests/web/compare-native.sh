#!/usr/bin/env bash
# The same game natively and in WebAssembly: runs every scenario script, the
# same scripts with a dump after every step, a 200-level autoplay, the
# daily hunt of two days and a run whose TMPDIR is missing through the
# native harness and through the WebAssembly one under node, and compares
# their output byte for byte.
# Each comparison is a game of one core: as many run at once as there are
# cores (EG_JOBS sets it); they are reported in their own order.
# Usage: tests/web/compare-native.sh NATIVE_BINARY WASM_JS
set -euo pipefail
native=$1
wasm=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=${EG_JOBS:-$(nproc)}
[ "$jobs" -le 8 ] || jobs=8

# One comparison, numbered: its verdict goes to $work/N.result, a first line
# "same" or "different".
compare() {  # number, name, then the arguments both get
  local n=$1 name=$2
  shift 2
  local rn=0 rw=0
  "$native" "$@" >"$work/$n.native" 2>&1 || rn=$?
  node "$wasm" "$@" >"$work/$n.wasm" 2>&1 || rw=$?
  if [ "$rn" != "$rw" ] || ! cmp -s "$work/$n.native" "$work/$n.wasm"; then
    {
      echo different
      echo "DIFFERENT: $name (exit $rn natively, $rw in WebAssembly)"
      diff "$work/$n.native" "$work/$n.wasm" | head -5 || true
    } >"$work/$n.result"
  else
    echo same >"$work/$n.result"
  fi
  rm -f "$work/$n.native" "$work/$n.wasm"
}

count=0 running=0
run_both() {  # name, then the arguments both get
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  count=$((count + 1))
  compare "$count" "$@" &
  running=$((running + 1))
}

for script in "$here"/../scenarios/*.egs; do
  name=$(basename "$script" .egs)
  run_both "$name" --headless --seed 7 --script "$script"
  # Every frame's state: a dump after each command that runs frames (expects
  # dropped, since a dump resets the sound counts they read).
  sed -E -e '/^[[:space:]]*expect[[:space:]]/d' \
    -e 's/^([[:space:]]*(step|tap|tapon|key)([[:space:]].*)?)$/\1\ndump/' "$script" >"$work/$name.egs"
  run_both "$name (every step dumped)" --headless --seed 7 --script "$work/$name.egs"
done
for seed in 1 2; do
  run_both "autoplay of 200 levels, seed $seed" --headless --autoplay --seed "$seed" --levels 200
done
for date in 2027-01-05 2027-01-10; do
  run_both "daily autoplay of $date" --headless --autoplay --daily --date "$date"
done
# Both read the process's environment: a TMPDIR that does not exist leaves
# each without its temporary save directory, and both refuse alike.
TMPDIR=$work/missing run_both "autoplay with TMPDIR missing" --headless --autoplay --seed 1 --levels 1
wait
fail=0 same=0
for n in $(seq "$count"); do
  if [ "$(head -n 1 "$work/$n.result" 2>/dev/null)" = same ]; then
    same=$((same + 1))
  else
    fail=$((fail + 1))
    tail -n +2 "$work/$n.result" 2>/dev/null || echo "DIFFERENT: comparison $n gave no verdict"
  fi
done
echo "$same the same, $fail different"
[ "$fail" -eq 0 ]
