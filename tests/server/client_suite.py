#!/usr/bin/env python3
"""The game's own board client against the built server, started here on
127.0.0.1 over an SQLite file in a temporary folder and stopped at the end.

    client_suite.py --server BIN --game BIN

The built-in player's daily runs are sent with `--headless --autoplay --daily
--server URL`: a run made while the server is down is kept in the queue
beside the save, and goes with the next run once the server answers."""

import argparse
import os
import pathlib
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from server_suite import DAY, Failure, api, check


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_server(binary, db, port):
    proc = subprocess.Popen([binary, "--db", db, "--listen", f"127.0.0.1:{port}", "--date", DAY,
                             "--cpu-seconds", "120"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    line = proc.stdout.readline()
    if f"127.0.0.1:{port}" not in line:
        proc.kill()
        raise Failure("the server did not start: " + line + proc.stderr.read())
    return proc


def stop_server(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(60)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def play(game, save, url, bot_seed):
    """One daily run of the built-in player, sent to url: (figures line, stderr)."""
    r = subprocess.run([game, "--headless", "--autoplay", "--daily", "--date", DAY,
                        "--skill", "casual", "--bot-seed", str(bot_seed), "--save-dir", save,
                        "--server", url], capture_output=True, text=True, timeout=600)
    check(r.returncode == 0, f"the daily run failed ({r.returncode}): {r.stderr}")
    return r.stdout.strip().splitlines()[-1], r.stdout + r.stderr


def settings_token(save):
    m = re.search(r"^token=([0-9a-f]{32})$", pathlib.Path(save, "settings.ini").read_text(), re.M)
    check(m, "settings.ini holds a token of 32 hex digits")
    return m.group(1)


def refused_addresses(game):
    # Only http:// and https:// are servers; each other is refused before anything runs.
    for url in ["ftp://127.0.0.1/", "file:///etc/passwd", "127.0.0.1:8080", "javascript:x",
                "http://", "http://host:99999/", "https://user@host/"]:
        r = subprocess.run([game, "--headless", "--autoplay", "--daily", "--server", url],
                           capture_output=True, text=True, timeout=60)
        check(r.returncode == 2 and "--server" in r.stderr and not r.stdout,
              f"{url!r} is refused with a reason: {r.returncode} {r.stderr!r}")


def queue_then_send(a, tmp):
    save = os.path.join(tmp, "save")
    os.mkdir(save)
    pathlib.Path(save, "settings.ini").write_text("[settings]\nsound=0\nname=Queue Tester\n")
    queue = pathlib.Path(save, "daily_queue.txt")
    port = free_port()
    url = f"http://127.0.0.1:{port}"

    # The server is down: the run is kept, nothing lost, the game ends well.
    first, said = play(a.game, save, url, 1)
    token = settings_token(save)
    check(token not in said, "the token is never printed")
    check("kept to be sent later" in said, f"the run is said to be kept: {said}")
    check(queue.is_file(), "the queue file is made beside the save")
    kept = queue.read_text()
    check(kept.count("\nrun 2027-01-03\n") == 1 and "name Queue Tester" in kept,
          f"the queue holds the run: {kept[:200]!r}")

    # The server answers: the kept run goes first, then the new one.
    proc = start_server(a.server, os.path.join(tmp, "board.db"), port)
    try:
        second, said = play(a.game, save, url, 2)
        check(first != second, "another bot seed is another player's run of the day")
        check(settings_token(save) == token, "the token is made once and kept")
        check(token not in said, "the token is never printed")
        check(said.count("verified") == 2, f"both runs verified: {said}")
        check("kept run of 2027-01-03 verified" in said, f"the kept run went: {said}")
        check(queue.read_text().count("\nrun ") == 0, "the queue is empty once sent")

        status, board = api(url, "GET", f"/api/boards/daily/{DAY}?limit=20")
        check(status == 200 and len(board["entries"]) == 1, f"one player on the board: {board}")
        entry = board["entries"][0]
        scores = [int(re.search(r'"score":(\d+)', line).group(1)) for line in (first, second)]
        check(entry["name"] == "Queue Tester" and entry["score"] == max(scores),
              f"the player's best is on the board: {entry} {scores}")
        # Both runs are stored, the kept one first, as they were played.
        replay = kept[kept.index("eightgrounds-replay"):].rsplit("\n", 1)[0]
        status, text, = api(url, "GET", "/api/runs/1/replay")
        check(status == 200 and text.strip() == replay.strip(), "the kept run is the first stored")
        status, _ = api(url, "GET", "/api/runs/2/replay")
        check(status == 200, "the new run is stored too")
    finally:
        stop_server(proc)

    # A damaged queue is set aside, never written over, and the run is still kept.
    queue.write_text("not a queue\n")
    play(a.game, save, url, 3)
    check(queue.read_text().count("\nrun ") == 1, "the run is kept in a fresh queue")
    aside = [p for p in os.listdir(save) if p.startswith("daily_queue.txt.unreadable")]
    check(aside and pathlib.Path(save, aside[0]).read_text() == "not a queue\n",
          f"the damaged queue is kept aside as it was: {os.listdir(save)}")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--game", required=True)
    a = p.parse_args()
    tmp = tempfile.mkdtemp(prefix="eg-client-")
    try:
        refused_addresses(a.game)
        queue_then_send(a, tmp)
        print("client: passed")
    except Failure as e:
        print(f"client: FAILED: {e}", file=sys.stderr)
        sys.exit(1)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
