#!/usr/bin/env bash
# Sets up, builds the browser game and the board server, and starts the
# server on an SQLite file: the game at http://127.0.0.1:PORT/ and the daily
# board at /board. PORT=8080 and DB=build/server/board.db by default; any
# arguments go to the server as they are (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
site=$(scripts/web.sh --build | tail -n 1)
cmake --preset release >/dev/null
cmake --build --preset release --target eightgrounds-server
db=${DB:-build/server/board.db}
mkdir -p "$(dirname "$db")"
port=${PORT:-8080}
echo "Eight Grounds: the game at http://127.0.0.1:$port/, the board at http://127.0.0.1:$port/board (Ctrl+C stops)"
exec build/release/src/server/eightgrounds-server --db "$db" --listen "127.0.0.1:$port" \
  --site "$site" "$@"
