#!/usr/bin/env python3
"""The board's query time at scale: fills one day's board with N players'
runs straight into the database (SQLite file, or a PostgreSQL cluster made in
a temporary folder), starts the built server on 127.0.0.1 and times the
board's requests through HTTP: the top 20, a player's neighbours, a page deep
down, and a submission's rank.

    bench/server_board.py SERVER_BIN [sqlite|postgresql] [N]   (N = 1000000)
"""

import os
import random
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "server"))
import server_suite as s  # noqa: E402


def fill_sqlite(engine, n):
    import sqlite3

    db = sqlite3.connect(engine.path)
    rnd = random.Random(1)
    rows = ((i, s.DAY, f"t{i}", f"P{i}", rnd.randrange(100000), rnd.randrange(1, 9), 30,
             rnd.randrange(1000, 90000), "h", f"sha{i}", "r") for i in range(1, n + 1))
    db.executemany("INSERT INTO runs(id, day, token_hash, name, ground, score, levels_won, kills,"
                   " frames, sim_hash, replay_sha, replay) VALUES(?,?,?,?,1,?,?,?,?,?,?,?)",
                   ((r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10])
                    for r in rows))
    db.execute("INSERT INTO best(day, token_hash, run_id, score, frames) "
               "SELECT day, token_hash, id, score, frames FROM runs")
    db.execute("INSERT OR REPLACE INTO days(day, players) SELECT day, COUNT(*) FROM best GROUP BY day")
    db.execute("INSERT INTO score_buckets(day, bucket, players) SELECT day, score / 1024, COUNT(*) "
               "FROM best GROUP BY 1, 2")
    db.commit()
    db.execute("ANALYZE")
    db.close()


def fill_postgres(engine, n):
    engine.sql(f"""
INSERT INTO runs(day, token_hash, name, ground, score, levels_won, kills, frames, sim_hash,
                 replay_sha, replay)
SELECT '{s.DAY}', 't' || g, 'P' || g, 1, (random() * 100000)::bigint, 1 + (random() * 8)::int,
       30, 1000 + (random() * 89000)::bigint, 'h', 'sha' || g, 'r'
FROM generate_series(1, {int(n)}) g;
INSERT INTO best(day, token_hash, run_id, score, frames)
SELECT day, token_hash, id, score, frames FROM runs;
INSERT INTO days(day, players) SELECT day, COUNT(*) FROM best GROUP BY day;
INSERT INTO score_buckets(day, bucket, players) SELECT day, score / 1024, COUNT(*) FROM best
GROUP BY 1, 2;
ANALYZE;
""")


def timed(base, path, times=30):
    spent = []
    for _ in range(times):
        t0 = time.perf_counter()
        status, _, _ = s.request(base, "GET", path)
        spent.append(time.perf_counter() - t0)
        assert status == 200, (path, status)
    return statistics.median(spent) * 1000


def main():
    server_bin = sys.argv[1]
    kind = sys.argv[2] if len(sys.argv) > 2 else "sqlite"
    n = int(sys.argv[3]) if len(sys.argv) > 3 else 1000000
    import tempfile, shutil

    tmp = tempfile.mkdtemp(prefix="eg-board-bench-")
    engine = s.SqliteEngine(tmp) if kind == "sqlite" else s.PostgresEngine(tmp)
    try:
        # The server makes the schema, then the rows go in behind it.
        server = s.Server(server_bin, engine.url)
        server.stop()
        t0 = time.monotonic()
        (fill_sqlite if kind == "sqlite" else fill_postgres)(engine, n)
        print(f"{kind}: {n} players' runs on one day, filled in {time.monotonic() - t0:.1f} s")
        server = s.Server(server_bin, engine.url)
        try:
            base = server.base
            # The hash of token "p..." is what the server looks a player up by.
            import hashlib

            mid = "m" * 32
            engine.sql("UPDATE best SET token_hash = ? WHERE run_id = ?",
                       (hashlib.sha256(mid.encode()).hexdigest(), str(n // 2)))
            print(f"  top 20:               {timed(base, f'/api/boards/daily/{s.DAY}'):.2f} ms")
            print(f"  around a player:      "
                  f"{timed(base, f'/api/boards/daily/{s.DAY}?around={mid}'):.2f} ms")
            print(f"  a page half way down: "
                  f"{timed(base, f'/api/boards/daily/{s.DAY}?offset={n // 2}'):.2f} ms")
        finally:
            server.stop()
    finally:
        engine.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
