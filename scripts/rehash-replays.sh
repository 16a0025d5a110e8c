#!/usr/bin/env bash
# Records the state hash of every replay under tests/replays/ in hashes.txt.
# Run it in the commit that changes the simulation on purpose:
#   scripts/rehash-replays.sh [path/to/eightgrounds]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/release/eightgrounds}
out=tests/replays/hashes.txt
{
  echo "# replay, state hash at its end (scripts/rehash-replays.sh writes this file)"
  for f in tests/replays/*.egr; do
    hash=$("$exe" --headless --replay "$f" --hash | sed -n 's/.*"hash":"\([0-9a-f]*\)".*/\1/p')
    [ -n "$hash" ] || { echo "no hash for $f" >&2; exit 1; }
    echo "$(basename "$f") $hash"
  done
} > "$out.tmp"
mv "$out.tmp" "$out"
cat "$out"
