// The daily hunt's page against a real board server (the built
// eightgrounds-server on a SQLite file, serving the site): the server's date
// is the day, SUBMIT sends the run and shows its verified rank, BOARD lists
// it with a watch link, a bad name is refused in the page, and a run that
// could not be sent is kept and sent when the server answers again. A
// stand-in in front of the server plays one that checks runs in the
// background (202 and a status to ask), so the page's asking is seen too.
import { spawn } from 'node:child_process';
import http from 'node:http';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { check, cssPoint, test } from '../suite.mjs';

const DAY = '2027-02-14';        // the server's "today", not the calendar's
const YESTERDAY = '2027-02-13';  // the server takes yesterday's runs too
const SUBMIT = [568, 480], BOARD = [812, 480];  // the result card's buttons

// Starts the server; resolves once it says where it listens.
function startServer(binary, dir, site, listen = '127.0.0.1:0') {
  const proc = spawn(binary, ['--db', path.join(dir, 'board.db'), '--listen', listen, '--date', DAY,
    '--site', site, '--cpu-seconds', '120'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let err = '';
  proc.stderr.on('data', (d) => { err += d; });
  const exited = new Promise((r) => proc.once('exit', r));
  return new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)/.exec(out);
      if (m) resolve({ proc, port: m[1], base: `http://127.0.0.1:${m[1]}/`, stop: async () => {
        if (proc.exitCode === null) proc.kill('SIGTERM');
        await exited;
      } });
    });
    proc.once('exit', (code) => reject(new Error(`the server stopped (${code}): ${err}`)));
  });
}

// Passes every request on to the board server on portOf(), except that a
// POST while holdNext is set is answered 202 with a status path; that status
// answers 202 `pending` more times, then the board's own answer to the POST.
// With the board down the connection is dropped, as a server gone would.
function checkingFront(portOf) {
  const front = { posts: 0, asks: 0, holdNext: false, pending: 0, id: 40, held: null };
  const json = (res, status, body) => {
    res.writeHead(status, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(body));
  };
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', async () => {
      const ask = /^\/api\/submissions\/(\d+)$/.exec(req.url);
      if (ask) {
        front.asks++;
        if (Number(ask[1]) !== front.id || !front.held) return json(res, 404, { error: 'no such submission' });
        if (front.pending-- > 0) return json(res, 202, { queued: front.id, status: req.url });
        res.writeHead(front.held.status, { 'Content-Type': 'application/json' });
        return res.end(front.held.body);
      }
      const posted = req.method === 'POST' && req.url === '/api/runs';
      if (posted) front.posts++;
      let up;
      try {
        up = await fetch(`http://127.0.0.1:${portOf()}${req.url}`, { method: req.method,
          headers: { 'Content-Type': req.headers['content-type'] || 'text/plain' },
          body: req.method === 'POST' ? Buffer.concat(chunks) : undefined });
      } catch (e) {
        return req.socket.destroy();
      }
      const body = Buffer.from(await up.arrayBuffer());
      if (posted && front.holdNext) {
        front.holdNext = false;
        front.held = { status: up.status, body };
        front.id++;
        return json(res, 202, { queued: front.id, status: `/api/submissions/${front.id}` });
      }
      const headers = {};
      for (const [k, v] of up.headers) if (!/^(content-length|content-encoding|transfer-encoding|connection)$/.test(k)) headers[k] = v;
      res.writeHead(up.status, headers);
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    front.base = `http://127.0.0.1:${server.address().port}/`;
    front.close = () => new Promise((r) => { server.closeAllConnections(); server.close(r); });
    resolve(front);
  }));
}

const board = async (base, date) => (await (await fetch(`${base}api/boards/daily/${date}?limit=20`)).json()).entries;
const played = (page) => page.waitFor(() => (window.eightGrounds.status().daily || {}).phase === 'result', null, 180000);
const nameForm = (page) => page.waitFor(() => !document.getElementById('daily-name').hidden, null, 10000);
// Types a name into the form and sends it; the form's error line after.
const giveName = (page, name) => page.eval((n) => {
  document.getElementById('daily-name-input').value = n;
  document.getElementById('daily-name-form').requestSubmit();
  return document.getElementById('daily-name-error').textContent;
}, name);

test('the daily page submits to a board server, shows its rank and board, and keeps a run offline', async (t) => {
  // Built beside the native game, under src/server/ of the same build.
  const binary = path.join(path.dirname(t.native), 'src/server/eightgrounds-server');
  check(existsSync(binary), `no board server at ${binary} (build the eightgrounds-server target)`);
  const dir = mkdtempSync(path.join(os.tmpdir(), 'eg-dailyweb-'));
  let server = await startServer(binary, dir, t.site);
  const front = await checkingFront(() => server.port);
  try {
    const page = await t.open('?daily&autoplay&speed=64&skill=casual&no-ads&no-sw', { base: front.base });
    await played(page);
    const daily = await page.eval(() => window.eightGrounds.status().daily);
    check(daily.date === DAY, `the page played ${daily.date}, the server's day is ${DAY}`);

    // The name is asked on the first SUBMIT; what breaks the rule is refused
    // in the page, and nothing reaches the board.
    await page.click(...cssPoint(page.viewport, SUBMIT));
    await nameForm(page);
    for (const bad of ['', '   ', 'a'.repeat(17), '<img src=x onerror=alert(1)>', 'tab\there', 'Zoë', 'a.b']) {
      const error = await giveName(page, bad);
      const open = await page.eval(() => !document.getElementById('daily-name').hidden);
      check(error && open, `the name ${JSON.stringify(bad)} was taken (error "${error}")`);
    }
    check((await board(server.base, DAY)).length === 0, 'a refused name sent the run');
    // The server takes the run to check later: the page asks its status until
    // the rank comes, and never sends the run twice.
    front.holdNext = true;
    front.pending = 1;
    check((await giveName(page, 'Ada-2 the_first')) === '', 'a good name was refused');
    await page.waitFor(() => window.eightGroundsDaily.state.rank !== null, null, 60000);
    check(front.posts === 1 && front.asks === 2, `posted ${front.posts} times, asked the status ${front.asks} times`);
    const sent = await page.eval(() => ({ ...window.eightGroundsDaily.state,
      token: localStorage.getItem('eg.daily.token') }));
    check(sent.rank === 1 && /^Verified: \d+ points, rank 1$/.test(sent.message), `after SUBMIT: ${JSON.stringify(sent)}`);
    check(/^[0-9a-f]{32}$/.test(sent.token), `token ${sent.token}`);
    const entries = await board(server.base, DAY);
    check(entries.length === 1 && entries[0].name === 'Ada-2 the_first' && entries[0].score === daily.score,
      `the board holds ${JSON.stringify(entries)}, the page scored ${daily.score}`);

    // BOARD lists it as text, with a link into the replay viewer.
    await page.click(...cssPoint(page.viewport, BOARD));
    await page.waitFor(() => document.querySelectorAll('#daily-board-list .daily-entry').length > 0, null, 10000);
    const shown = await page.eval(() => [...document.querySelectorAll('#daily-board-list .daily-entry')]
      .map((li) => ({ text: li.textContent, mine: li.classList.contains('mine'), href: li.querySelector('a').href })));
    check(shown.length === 1 && shown[0].text.startsWith(`1. Ada-2 the_first  ${daily.score}`) && shown[0].mine,
      `board shown: ${JSON.stringify(shown)}`);
    const watch = new URL(shown[0].href).searchParams.get('replay');
    check(watch === `/api/runs/${entries[0].id}/replay`, `watch link ${shown[0].href}`);
    const replay = await (await fetch(new URL(watch, server.base))).text();
    check(replay === await page.eval(() => window.eightGroundsDaily.replay()), 'the watch link serves another run');

    // Yesterday's run, with the server gone: kept, then sent on the next start.
    await page.goto(`${front.base}?daily&date=${YESTERDAY}&autoplay&speed=64&skill=casual&no-ads&no-sw`);
    await played(page);
    await server.stop();
    await page.click(...cssPoint(page.viewport, SUBMIT));  // the name is known now
    await page.waitFor(() => window.eightGroundsDaily.state.queued === 1, null, 20000);
    const kept = await page.eval(() => JSON.parse(localStorage.getItem('eg.daily.queue')));
    check(kept.length === 1 && kept[0].date === YESTERDAY && kept[0].name === 'Ada-2 the_first',
      `kept: ${JSON.stringify(kept && kept.map((r) => [r.date, r.name]))}`);
    server = await startServer(binary, dir, t.site, `127.0.0.1:${server.port}`);
    // Back, but still checking it after the page stops asking: the run stays
    // kept with its status, and the next start asks that instead of posting.
    const posts = front.posts;
    front.holdNext = true;
    front.pending = Infinity;
    await page.reload();
    await page.waitFor(() => (JSON.parse(localStorage.getItem('eg.daily.queue') || '[]')[0] || {}).status,
      null, 60000);
    const waiting = await page.eval(() => JSON.parse(localStorage.getItem('eg.daily.queue')));
    check(waiting.length === 1 && waiting[0].status === `/api/submissions/${front.id}` && front.posts === posts + 1,
      `kept while checked: ${JSON.stringify(waiting.map((r) => [r.date, r.status]))}, ${front.posts - posts} posts`);
    front.pending = 0;
    await page.reload();
    await page.waitFor(() => window.eightGroundsDaily.state.sent === 1 && window.eightGroundsDaily.state.queued === 0,
      null, 60000);
    const later = await board(server.base, YESTERDAY);
    check(later.length === 1 && later[0].name === 'Ada-2 the_first', `yesterday's board: ${JSON.stringify(later)}`);
    check(front.posts === posts + 1, `yesterday's run was posted ${front.posts - posts} times`);
    check((await page.eval(() => localStorage.getItem('eg.daily.queue'))) === '[]', 'the sent run is still kept');
    const errors = await page.errors();
    check(errors.length === 0, errors.join('; '));
  } finally {
    await front.close();
    await server.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});
