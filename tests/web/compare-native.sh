#!/usr/bin/env bash
# The same game natively and in WebAssembly: runs every scenario script, the
# same scripts with a dump after every step, a 200-level autoplay and the
# daily hunt of two days through the native harness and through the
# WebAssembly one under node, and compares their output byte for byte.
# Usage: tests/web/compare-native.sh NATIVE_BINARY WASM_JS
set -euo pipefail
native=$1
wasm=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0 same=0

run_both() {  # name, then the arguments both get
  local name=$1
  shift
  local rn=0 rw=0
  "$native" "$@" >"$work/native.out" 2>&1 || rn=$?
  node "$wasm" "$@" >"$work/wasm.out" 2>&1 || rw=$?
  if [ "$rn" != "$rw" ] || ! cmp -s "$work/native.out" "$work/wasm.out"; then
    echo "DIFFERENT: $name (exit $rn natively, $rw in WebAssembly)"
    diff "$work/native.out" "$work/wasm.out" | head -5
    fail=$((fail + 1))
  else
    same=$((same + 1))
  fi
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
echo "$same the same, $fail different"
[ "$fail" -eq 0 ]
