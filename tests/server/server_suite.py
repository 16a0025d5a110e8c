#!/usr/bin/env python3
"""The board server, built and started for real on 127.0.0.1, over an SQLite
file or a PostgreSQL cluster made for the run in a temporary folder.

    server_suite.py GROUP ENGINE --server BIN --game BIN --runs BIN

GROUP is one of api, load, kill, board, worker; ENGINE sqlite or postgresql.
Runs are real daily replays: a few made by the built-in player (the game's
own autoplay), and many short ones (eg_server_runs) that are cheap to verify.
Only the standard library is used."""

import argparse
import concurrent.futures
import glob
import http.client
import json
import os
import pathlib
import pwd
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

DAY = "2027-01-03"  # the server's today in these tests
YESTERDAY = "2027-01-02"
OLD_DAY = "2026-12-30"  # a day the board no longer takes, on another ground


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


# ---- the database engines -------------------------------------------------


class SqliteEngine:
    name = "sqlite"

    def __init__(self, tmp):
        self.path = os.path.join(tmp, "board.db")
        self.url = self.path

    def sql(self, statement, params=()):
        with sqlite3.connect(self.path, timeout=10) as db:
            return db.execute(statement, params).fetchall()

    def stop(self):
        pass


class PostgresEngine:
    """A cluster of its own in the temporary folder, reached through a unix
    socket there (no TCP port at all), stopped at the end."""

    name = "postgresql"

    def __init__(self, tmp):
        bins = sorted(glob.glob("/usr/lib/postgresql/*/bin"))
        check(bins, "PostgreSQL is not installed (package postgresql)")
        self.bin = bins[-1]
        self.dir = os.path.join(tmp, "pg")
        os.mkdir(self.dir)
        self.prefix = []
        if os.geteuid() == 0:
            # The server refuses to run as root: the cluster belongs to postgres.
            user = pwd.getpwnam("postgres")
            os.chown(tmp, user.pw_uid, user.pw_gid)
            os.chown(self.dir, user.pw_uid, user.pw_gid)
            self.prefix = ["runuser", "-u", "postgres", "--"]
        data = os.path.join(self.dir, "data")
        self.run("initdb", "-D", data, "-A", "trust", "-U", "postgres", "--no-sync", "-E", "UTF8")
        self.run("pg_ctl", "-D", data, "-l", os.path.join(self.dir, "log"), "-w", "-o",
                 f"-k {self.dir} -c listen_addresses='' -p 5432 -c max_connections=200",
                 "start")
        self.data = data
        self.run("createdb", "-h", self.dir, "-p", "5432", "-U", "postgres", "board")
        self.url = f"postgresql:///board?host={self.dir}&port=5432&user=postgres"

    def run(self, tool, *args):
        r = subprocess.run(self.prefix + [os.path.join(self.bin, tool), *args],
                           capture_output=True, text=True, timeout=60)
        if r.returncode != 0:
            raise Failure(f"{tool} failed: {r.stderr.strip()}")
        return r.stdout

    def sql(self, statement, params=()):
        # psql's variables, quoted by psql itself (:'v1' ...): no text pasted in.
        args = ["-X", "-q", "-A", "-t", "-F", "\t", "-h", self.dir, "-p", "5432", "-U",
                "postgres", "-d", "board", "-v", "ON_ERROR_STOP=1"]
        for i, p in enumerate(params):
            args += ["-v", f"v{i + 1}={p}"]
            statement = statement.replace("?", f":'v{i + 1}'", 1)
        out = subprocess.run([os.path.join(self.bin, "psql"), *args], input=statement,
                             capture_output=True, text=True, timeout=60)
        if out.returncode != 0:
            raise Failure("psql: " + out.stderr.strip())
        return [tuple(line.split("\t")) for line in out.stdout.splitlines() if line]

    def stop(self):
        try:
            self.run("pg_ctl", "-D", self.data, "-m", "fast", "-w", "stop")
        except Exception as e:  # noqa: BLE001 - the test's own result matters more
            print("stopping PostgreSQL:", e, file=sys.stderr)


# ---- the server -----------------------------------------------------------


class Server:
    def __init__(self, binary, db, *extra):
        # CPU enough for a long run in a sanitizer build on a busy machine: the
        # limit itself is checked by the unit tests.
        self.proc = subprocess.Popen([binary, "--db", db, "--listen", "127.0.0.1:0", "--date", DAY,
                                      "--cpu-seconds", "120", *extra], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     text=True)
        line = self.proc.stdout.readline()
        m = re.search(r"http://127\.0\.0\.1:(\d+)", line)
        if not m:
            self.proc.kill()
            raise Failure("the server did not start: " + line + self.proc.stderr.read())
        self.base = f"http://127.0.0.1:{m.group(1)}"

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(60)  # a sanitizer build on a busy machine is slow to wind down
            except subprocess.TimeoutExpired:
                self.proc.kill()
                raise Failure("the server did not stop on TERM")

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()


def request(base, method, path, body=None, timeout=300):
    data = None if body is None else (body if isinstance(body, bytes) else json.dumps(body).encode())
    req = urllib.request.Request(base + path, data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(req, timeout=timeout) as r:
            return r.status, r.read().decode(), dict(r.headers)
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode(), dict(e.headers)


def api(base, method, path, body=None):
    status, text, _ = request(base, method, path, body)
    try:
        return status, json.loads(text)
    except ValueError:
        return status, text


def submit(base, name, token, replay):
    return api(base, "POST", "/api/runs", {"name": name, "token": token, "replay": replay})


def token(n):
    return f"{n:032x}"


# ---- runs to send ---------------------------------------------------------


def short_runs(runs_bin, day, count, tmp, long=False):
    out = tempfile.mkdtemp(dir=tmp)
    args = [runs_bin, day, str(count), out] + (["--long"] if long else [])
    subprocess.run(args, check=True, timeout=120)
    return [pathlib.Path(out, f"run-{i}.egr").read_text() for i in range(count)]


def bot_runs(game, day, seeds, tmp):
    """The built-in player's runs of a day: (replay text, the figures the game printed)."""

    def one(seed):
        path = os.path.join(tmp, f"bot-{day}-{seed}.egr")
        r = subprocess.run([game, "--headless", "--autoplay", "--daily", "--date", day,
                            "--bot-seed", str(seed), "--record", path],
                           capture_output=True, text=True, timeout=300)
        check(r.returncode == 0, f"the daily autoplay failed: {r.stderr}")
        return pathlib.Path(path).read_text(), json.loads(r.stdout.strip().splitlines()[-1])

    with concurrent.futures.ThreadPoolExecutor(max(1, min(len(seeds), os.cpu_count() or 1))) as ex:
        return list(ex.map(one, seeds))


def whole_board(base, day):
    entries = []
    while True:
        status, b = api(base, "GET", f"/api/boards/daily/{day}?limit=100&offset={len(entries)}")
        check(status == 200, f"board: {status} {b}")
        entries += b["entries"]
        if not b["entries"]:
            return b["total"], entries


def reseal(text):
    """The checksum a replay ends with (FNV-1a of everything up to it), made
    again after an edit, as a forger would: the file then passes the checksum
    and has to be caught by what it says."""
    head, _, _ = text.rpartition("\nend ")
    frames = text[len(head) + 5:].split(" ")[0]
    summed = f"{head}\nend {frames} ".encode()
    h = 0xCBF29CE484222325
    for b in summed:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return f"{summed.decode()}{h:016x}\n"


def edit_line(text, prefix, new):
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if line.startswith(prefix):
            lines[i] = new
            return "\n".join(lines)
    raise Failure(f"no line starting {prefix!r}")


# ---- the groups -----------------------------------------------------------


def group_api(a, engine, tmp):
    (best, best_line), = bot_runs(a.game, DAY, [1], tmp)
    (other,) = short_runs(a.runs, DAY, 1, tmp)
    (late, _), = bot_runs(a.game, YESTERDAY, [1], tmp)
    (old, _), = bot_runs(a.game, OLD_DAY, [1], tmp)
    (too_long,) = short_runs(a.runs, DAY, 1, tmp, long=True)
    server = Server(a.server, engine.url, "--player-rate", "12")
    try:
        base = server.base
        status, daily = api(base, "GET", "/api/daily")
        check(status == 200 and daily["date"] == DAY, f"/api/daily: {daily}")
        seed_line = next(l for l in best.split("\n") if l.startswith("seed "))
        check(seed_line == f"seed {daily['seed']}", "the day's seed is the replays' seed")

        # The built-in player's run: the server's figures are the game's own.
        # A score the client claims is not read at all.
        status, run = api(base, "POST", "/api/runs", {"name": "Bot one", "token": token(1),
                                                      "replay": best, "score": 10 ** 9})
        check(status == 201, f"a real run: {status} {run}")
        for key in ("score", "levelsWon", "kills", "frames", "hash"):
            check(run[key] == best_line[key], f"{key}: server {run[key]}, game {best_line[key]}")
        check(run["rank"] == 1, f"rank {run['rank']}")
        status, _ = submit(base, "Thief", token(2), best)
        check(status == 409, f"the same run again: {status}")
        status, run2 = submit(base, "Bot two", token(2), other)
        check(status == 201 and run2["rank"] == 2, f"second run: {status} {run2}")
        status, run3 = submit(base, "Late", token(3), late)
        check(status == 201 and run3["date"] == YESTERDAY, f"yesterday's run: {status} {run3}")

        # Forged runs, each refused with its status and its reason.
        lines = best.split("\n")
        first_input = lines.index("input") + 1
        edited_frame = lines[:]
        edited_frame[first_input + 2] = re.sub(r"\d+(\.\d+)?,", "1,", edited_frame[first_input + 2], 1)
        check(edited_frame != lines, "the frame edit changed the file")
        end = next(l for l in lines if l.startswith("end "))
        forged = [
            ("an edited score line (the frame count)", 422, "checksum",
             best.replace(end, f"end {int(end.split()[1]) + 1} {end.split()[2]}")),
            ("an edited input frame", 422, "checksum", "\n".join(edited_frame)),
            ("another day's seed", 422, "seed",
             reseal(edit_line(best, "seed ", f"seed {int(seed_line.split()[1]) ^ 1}"))),
            ("another ground (an old day's run renamed to today)", 422, "start save",
             reseal(edit_line(edit_line(old, "daily ", f"daily {DAY}"), "seed ", seed_line))),
            ("a changed start save", 422, "start save",
             reseal(best.replace("> gold=0", "> gold=99999", 1))),
            ("another version", 422, "version", reseal(edit_line(best, "version ", "version 0.0.1"))),
            ("an old day", 422, "yesterday", old),
            ("a truncated file", 422, "", best[: len(best) // 2]),
            ("a run longer than the day allows", 422, "", too_long),
            ("not a replay", 422, "", "hello"),
        ]
        check("> gold=0" in best, "the start save holds no gold")
        for what, want, reason, text in forged:
            status, body = submit(base, "Forger", token(4), text)
            check(status == want, f"{what}: {status} {body}")
            check(reason.lower() in body["error"].lower(), f"{what}: reason {body['error']!r}")
            print(f"refused: {what}: {status} {body['error']}")
        status, body = request(base, "POST", "/api/runs",
                               json.dumps({"name": "Big", "token": token(5),
                                           "replay": "x" * (10 << 20)}).encode())[:2]
        check(status == 413, f"10 MB: {status}")
        print(f"refused: 10 MB of input: {status} {json.loads(body)['error']}")
        for name in ("<img src=x onerror=alert(1)>", "", "a" * 17, "tab\there"):
            status, body = submit(base, name, token(6), other + "\n")
            check(status == 400 and "name" in body["error"], f"name {name!r}: {status} {body}")
        # The rejections are kept with their reasons.
        kept = engine.sql("SELECT reason FROM rejections")
        check(len(kept) == len(forged), f"{len(kept)} rejections kept, {len(forged)} sent")
        check(all(r[0] for r in kept), "every rejection has a reason")
        # Only hashes of tokens are stored.
        check(not engine.sql("SELECT 1 FROM runs WHERE token_hash = ?", (token(1),)),
              "a token stored as it is")

        # The edited frame resealed is another run: it verifies, to the figures
        # of what it now holds, not the original's. Sent by the second player,
        # it beats their first run and takes its place.
        status, edited = submit(base, "Bot two", token(2), reseal("\n".join(edited_frame)))
        check(status == 201 and edited["hash"] != run["hash"], f"resealed edit: {status} {edited}")
        check(edited["score"] > run2["score"] and edited["rank"] == 2, f"improved: {edited}")
        print(f"an edited frame, resealed: verified as its own run (score {edited['score']}, "
              f"the original {run['score']})")

        status, board = api(base, "GET", f"/api/boards/daily/{DAY}?around={token(2)}")
        check(status == 200 and board["total"] == 2 and board["you"] == 2, f"board: {board}")
        check([e["you"] for e in board["entries"] if e.get("you")] == [True], "you on the board")
        ranked = sorted([(r["score"], -r["frames"]) for r in (run, edited)], reverse=True)
        check([(e["score"], -e["frames"]) for e in board["entries"]] == ranked, "board order")
        status, text, _ = request(base, "GET", run["replay"])
        check(status == 200 and text == best, "the stored replay is the one sent")

        # A player over the rate gets 429; another is served meanwhile.
        # (12 a minute: one more every 5 s.) Runs refused at the header cost the
        # server nothing to check, so the bucket is emptied quickly.
        t0 = time.monotonic()
        statuses = [submit(base, "Spam", token(7), f"junk {i}")[0] for i in range(30)]
        allowed = 12 + int((time.monotonic() - t0) / 5) + 1
        served = len(statuses) - statuses.count(429)
        check(statuses[:12] == [422] * 12 and served <= allowed and 429 in statuses,
              f"rate: {statuses}")
        (calm,) = short_runs(a.runs, DAY, 2, tmp)[1:]
        check(submit(base, "Calm", token(8), calm)[0] == 201, "another player served")
        status, health = api(base, "GET", "/healthz")
        check(status == 200 and health["engine"] == engine.name, f"healthz: {health}")
        status, metrics, _ = request(base, "GET", "/metrics")
        for want in ('eg_http_requests_total{route="/api/runs",status="201"}',
                     'eg_http_requests_total{route="/api/runs",status="429"}',
                     "eg_verify_seconds_count", "eg_verify_queue_depth", "eg_runs_stored"):
            check(want in metrics, f"metrics lack {want}")
    finally:
        server.stop()


def send_all(base, runs, clients, first_token=1000, stop_after=None):
    """Sends the runs from `clients` threads at once; returns each run's status,
    answer and time taken, in order. stop_after(n) is called after every
    acknowledgement, with how many there have been."""
    results = [None] * len(runs)
    lock = threading.Lock()
    done = [0]

    def one(i):
        t0 = time.monotonic()
        try:
            status, body = submit(base, f"Load {i}", token(first_token + i), runs[i])
        # The server went away mid-request, or between an answer's head and
        # its body (an answer not read whole is no acknowledgement).
        except (OSError, http.client.HTTPException) as e:
            status, body = None, str(e)
        results[i] = (status, body, time.monotonic() - t0)
        if status != 201:
            return
        with lock:
            done[0] += 1
            if stop_after:
                stop_after(done[0])

    with concurrent.futures.ThreadPoolExecutor(clients) as ex:
        list(ex.map(one, range(len(runs))))
    return results


def group_load(a, engine, tmp):
    n = a.load
    runs = short_runs(a.runs, DAY, n, tmp)
    server = Server(a.server, engine.url, "--address-rate", "0")
    try:
        t0 = time.monotonic()
        results = send_all(server.base, runs, 50)
        wall = time.monotonic() - t0
        bad = [r for r in results if r[0] != 201]
        check(not bad, f"{len(bad)} of {n} not acknowledged, e.g. {bad[:3]}")
        times = sorted(r[2] for r in results)
        total, entries = whole_board(server.base, DAY)
        ids = [e["id"] for e in entries]
        check(total == n and len(ids) == n, f"board holds {total}/{len(ids)}")
        check(sorted(ids) == sorted(r[1]["id"] for r in results), "every run once on the board")
        print(f"load ({engine.name}): {n} runs from 50 clients in {wall:.2f} s: "
              f"{n / wall:.0f} runs/s, p50 {times[n // 2] * 1000:.1f} ms, "
              f"p99 {times[n * 99 // 100] * 1000:.1f} ms")
        _, metrics, _ = request(server.base, "GET", "/metrics")
        m = re.search(r"eg_verify_seconds_sum (\S+)\neg_verify_seconds_count (\d+)", metrics)
        print(f"verification: {float(m.group(1)) / int(m.group(2)) * 1000:.2f} ms a run on "
              f"average over {m.group(2)} runs")
    finally:
        server.stop()


def group_kill(a, engine, tmp):
    n = a.load
    runs = short_runs(a.runs, DAY, n, tmp)
    server = Server(a.server, engine.url, "--address-rate", "0")
    killed = threading.Event()

    def maybe_kill(n):
        if n == len(runs) * 5 // 12 and not killed.is_set():
            killed.set()
            server.kill()

    results = send_all(server.base, runs, 50, stop_after=maybe_kill)
    check(killed.is_set(), "the server was killed")
    acked = {i: r[1]["id"] for i, r in enumerate(results) if r[0] == 201}
    check(len(acked) >= n // 3, f"only {len(acked)} acknowledged before the kill")
    print(f"kill ({engine.name}): {len(acked)} of {n} acknowledged before SIGKILL")
    server = Server(a.server, engine.url, "--address-rate", "0")
    try:
        for i, run_id in acked.items():
            status, text, _ = request(server.base, "GET", f"/api/runs/{run_id}/replay")
            check(status == 200 and text == runs[i], f"acknowledged run {run_id} lost")
        # Nothing half-written: every run stored is on the board once, with its own row.
        stored = int(engine.sql("SELECT COUNT(*) FROM runs")[0][0])
        orphans = int(engine.sql("SELECT COUNT(*) FROM best b LEFT JOIN runs r ON r.id = b.run_id "
                                 "WHERE r.id IS NULL")[0][0])
        total, entries = whole_board(server.base, DAY)
        check(orphans == 0 and total == stored == len(entries), f"{stored} runs, board {total}")
        # Sending everything again: what was stored is a duplicate, the rest goes on.
        again = send_all(server.base, runs, 50)
        for i, r in enumerate(again):
            check(r[0] == (409 if i in acked else r[0]) and r[0] in (201, 409), f"resend {i}: {r}")
        total, entries = whole_board(server.base, DAY)
        check(total == n and len({e["id"] for e in entries}) == n, f"final board {total}")
    finally:
        server.stop()


def group_board(a, engine, tmp):
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        print("skipped: chromium is not installed (scripts/setup-web.sh installs it)")
        sys.exit(77)
    (run,) = short_runs(a.runs, DAY, 1, tmp)
    server = Server(a.server, engine.url)
    try:
        status, body = submit(server.base, "Plain", token(1), run)
        check(status == 201, f"submit: {body}")
        hostile = "<img src=x onerror=alert(1)>"
        status, _ = submit(server.base, hostile, token(2), run + "\n")
        check(status == 400, "the API refuses markup in a name")
        # Put straight into the database, as a careless tool or an attacker might.
        engine.sql("INSERT INTO runs(day, token_hash, name, ground, score, levels_won, kills, "
                   "frames, sim_hash, replay_sha, replay) VALUES(?, 'x', ?, 1, 999, 1, 1, 1, 'h', "
                   "'sha-x', 'r')", (DAY, hostile))
        engine.sql("INSERT INTO best(day, token_hash, run_id, score, frames) SELECT day, "
                   "token_hash, id, score, frames FROM runs WHERE replay_sha = 'sha-x'")
        profile = tempfile.mkdtemp(dir=tmp)
        out = subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                              f"--user-data-dir={profile}", "--virtual-time-budget=10000",
                              "--dump-dom", server.base + "/board"],
                             capture_output=True, text=True, timeout=120)
        dom = out.stdout
        check('data-state="ready"' in dom, "the board page rendered: " + dom[-400:] + out.stderr[-400:])
        check("&lt;img src=x onerror=alert(1)&gt;" in dom, "the name shown as text")
        check("<img" not in dom, "no picture element made from a name")
        check(re.search(r'href="/\?replay=%2Fapi%2Fruns%2F\d+%2Freplay"', dom),
              "a watch link into the game's replay viewer")
        check(dom.count("<tr>") == 3, "a row per run and the heading")
    finally:
        server.stop()


def group_worker(a, engine, tmp):
    check(engine.name == "postgresql", "workers share a PostgreSQL database")
    runs = short_runs(a.runs, DAY, 200, tmp)
    (bad,) = short_runs(a.runs, DAY, 1, tmp, long=True)
    api_server = Server(a.server, engine.url, "--queue", "--address-rate", "0")

    def worker():
        return subprocess.Popen([a.server, "--worker", "--workers", "2", "--db", engine.url,
                                 "--date", DAY], stdout=subprocess.DEVNULL)

    workers = [worker(), worker()]
    try:
        killed = []

        def kill_one(n):
            if n == 50 and not killed:
                killed.append(1)
                workers[0].kill()

        results = send_all(api_server.base, runs, 20, stop_after=kill_one)
        check(all(r[0] == 201 for r in results), f"queued runs: {[r for r in results if r[0] != 201][:3]}")
        status, body = submit(api_server.base, "Slow", token(9999), bad)
        check(status == 422, f"a queued forgery: {status} {body}")
        total, entries = whole_board(api_server.base, DAY)
        check(total == 200 and len({e["id"] for e in entries}) == 200, f"board {total}")
        left = engine.sql("SELECT COUNT(*) FROM submissions WHERE state = 'queued'")[0][0]
        check(int(left) == 0, f"{left} runs still queued")
        print("worker: 200 runs through two workers (one killed mid-way), all on the board once")
    finally:
        for w in workers:
            if w.poll() is None:
                w.send_signal(signal.SIGTERM)
                w.wait(10)
        api_server.stop()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("group", choices=["api", "load", "kill", "board", "worker"])
    p.add_argument("engine", choices=["sqlite", "postgresql"])
    p.add_argument("--server", required=True)
    p.add_argument("--game", required=True)
    p.add_argument("--runs", required=True)
    p.add_argument("--load", type=int, default=1000, help="runs the load group sends")
    a = p.parse_args()
    tmp = tempfile.mkdtemp(prefix="eg-server-")
    engine = None
    try:
        engine = SqliteEngine(tmp) if a.engine == "sqlite" else PostgresEngine(tmp)
        globals()["group_" + a.group](a, engine, tmp)
        print(f"{a.group} on {a.engine}: passed")
    except Failure as e:
        print(f"{a.group} on {a.engine}: FAILED: {e}", file=sys.stderr)
        sys.exit(1)
    finally:
        if engine:
            engine.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
