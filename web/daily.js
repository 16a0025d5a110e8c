// The daily hunt in the page: ?daily opens the day's briefing over the menu
// (?date=YYYY-MM-DD another day's), the same the window's --daily does. The
// game draws the button, the cards and the run itself.
//
// When the page's own origin answers /api/daily, that server's date is the
// day and the result card offers SUBMIT (the run's replay, with the player's
// name and token, to /api/runs) and BOARD (the day's top runs and the
// player's neighbours, each with a link into the replay viewer). A
// submission the server cannot be reached for is kept (at most seven days of
// runs) and sent when it answers again: on the next start and the next
// result. Nothing else of the player's leaves the page.
'use strict';

window.eightGroundsDaily = (() => {
  const params = new URLSearchParams(location.search);
  const KEYS = { token: 'eg.daily.token', name: 'eg.daily.name', queue: 'eg.daily.queue',
    seen: 'eg.daily.server' };
  const NAME_RULE = /^[A-Za-z0-9 _-]{1,16}$/;
  const state = { server: false, date: '', rank: null, message: '', queued: 0, sent: 0 };
  let mod = null;
  let lastPhase = '';
  let pendingName = null;  // the submission waiting for the name form

  const get = (k) => { try { return localStorage.getItem(k); } catch (e) { return null; } };
  const put = (k, v) => { try { localStorage.setItem(k, v); } catch (e) { /* storage off: kept for the session */ } };

  // The player's identity: 128 random bits, made on first use.
  function token() {
    let t = get(KEYS.token);
    if (!/^[0-9a-f]{32}$/.test(t || '')) {
      const b = crypto.getRandomValues(new Uint8Array(16));
      t = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
      put(KEYS.token, t);
    }
    return t;
  }

  // Why a name cannot be used ('' when it can).
  function nameProblem(name) {
    if (!name) return 'Choose a name of 1 to 16 characters.';
    if (name.length > 16) return 'A name is at most 16 characters.';
    if (!NAME_RULE.test(name)) return 'A name may hold only letters, digits, spaces, - and _.';
    return '';
  }

  const dayNumber = (date) => Math.floor(Date.parse(`${date}T00:00:00Z`) / 86400000);
  function loadQueue() {
    try {
      const q = JSON.parse(get(KEYS.queue) || '[]');
      if (!Array.isArray(q)) return [];
      const runs = q.filter((r) => r && typeof r.replay === 'string' && typeof r.date === 'string');
      // A status path is only ever one of the server's own submission paths.
      for (const r of runs) if ('status' in r && !statusPath(r.status)) delete r.status;
      return runs;
    } catch (e) {
      return [];
    }
  }
  // Keeps the runs of the seven latest days among those queued.
  function saveQueue(q) {
    const newest = Math.max(...q.map((r) => dayNumber(r.date)));
    const kept = q.filter((r) => newest - dayNumber(r.date) < 7);
    put(KEYS.queue, JSON.stringify(kept));
    state.queued = kept.length;
  }

  function cardLine(text) {
    state.message = text;
    if (mod) mod.ccall('eg_daily_status', null, ['string'], [text.toUpperCase()]);
  }

  // The status path of a submission the server is still checking, or ''.
  const statusPath = (p) => (typeof p === 'string' && /^\/api\/submissions\/\d{1,18}$/.test(p) ? p : '');
  const STATUS_POLLS = 20;  // asked once a second, then kept to ask later

  async function post(run) {
    return fetch('/api/runs', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ name: run.name, token: run.token, replay: run.replay }),
    });
  }

  // Sends one run. { ok, body } when the server answered for good (a 4xx
  // other than 429 is final too: the run will never rank), null when it
  // could not be reached or asked to be tried later. A server that queues
  // runs answers 202 with a status to ask; a run still unchecked after that
  // keeps its status path (in run.status), so the next try asks it instead
  // of sending the run twice.
  async function send(run) {
    let res = null;
    try {
      if (statusPath(run.status)) {
        res = await fetch(run.status, { cache: 'no-store' });
        if (res.status === 404) delete run.status;  // the server forgot it: send it again
      }
      if (!statusPath(run.status)) res = await post(run);
      for (let i = 0; res.status === 202 && i < STATUS_POLLS; ++i) {
        const path = statusPath((await res.json().catch(() => ({}))).status);
        if (!path) break;
        run.status = path;
        await new Promise((r) => setTimeout(r, 1000));
        res = await fetch(path, { cache: 'no-store' });
      }
    } catch (e) {
      return null;
    }
    if (res.status !== 202) delete run.status;
    if (res.status === 429 || res.status === 202 || res.status >= 500) return null;
    const body = await res.json().catch(() => ({}));
    return { ok: res.status === 201 || res.status === 200, status: res.status, body };
  }

  // Sends what was kept, oldest first; what still cannot go stays.
  let flushing = null;
  function flush() {
    flushing = flushing || (async () => {
      const left = [];
      let answering = true;
      for (const run of loadQueue()) {
        if (!answering) { left.push(run); continue; }  // the server stopped answering
        const r = await send(run);
        if (r) state.sent++;
        else {
          left.push(run);
          answering = !!run.status;  // still being checked: the server is there
        }
      }
      saveQueue(left);
    })().finally(() => { flushing = null; });
    return flushing;
  }

  async function submit(name) {
    const text = replay();
    if (!text) return;
    const run = { name, token: token(), replay: text, date: (window.eightGrounds.status().daily || {}).date || state.date };
    cardLine('Sending...');
    const r = await send(run);
    if (!r) {
      saveQueue(loadQueue().concat([run]));
      cardLine(run.status ? 'The server is still checking the run: asked again later'
        : 'No connection: the run is kept and sent later');
    } else if (r.ok) {
      state.rank = r.body.rank;
      cardLine(`Verified: ${r.body.score} points, rank ${r.body.rank}`);
    } else if (r.status === 409) {
      cardLine('This run is on the board already');
    } else {
      cardLine(`Not accepted: ${r.body.error || r.status}`);
    }
  }

  // ---- the page's own panels (text only, never markup from the server)
  const el = (id) => document.getElementById(id);
  function askName() {
    el('daily-name-error').textContent = '';
    el('daily-name-input').value = get(KEYS.name) || '';
    el('daily-name').hidden = false;
    el('daily-name-input').focus();
  }
  function nameChosen(ev) {
    ev.preventDefault();
    const name = el('daily-name-input').value.trim();
    const problem = nameProblem(name);
    if (problem) {
      el('daily-name-error').textContent = problem;
      return;
    }
    put(KEYS.name, name);
    el('daily-name-error').textContent = '';
    el('daily-name').hidden = true;
    if (pendingName) pendingName(name);
    pendingName = null;
  }

  async function showBoard() {
    const date = (window.eightGrounds.status().daily || {}).date || state.date;
    const list = el('daily-board-list');
    list.textContent = '';
    el('daily-board-title').textContent = `Board of ${date}`;
    el('daily-board').hidden = false;
    // The top twenty, then the player's neighbours (the page centred on them).
    const base = `/api/boards/daily/${encodeURIComponent(date)}?limit=20`;
    let rows;
    try {
      const pages = await Promise.all([base, `${base}&around=${token()}`].map(async (url) => {
        const res = await fetch(url, { cache: 'no-store' });
        const body = await res.json();
        if (!res.ok) throw new Error(body.error || res.status);
        return body.entries || [];
      }));
      const byId = new Map();
      for (const r of pages.flat()) byId.set(r.id, { ...byId.get(r.id), ...r });
      rows = [...byId.values()].sort((a, b) => a.rank - b.rank);
    } catch (e) {
      const li = document.createElement('li');
      li.textContent = `The board cannot be reached (${e.message || e}).`;
      list.append(li);
      return;
    }
    let prev = 0;
    for (const r of rows) {
      if (prev && r.rank > prev + 1) {
        const gap = document.createElement('li');
        gap.textContent = '...';
        list.append(gap);
      }
      prev = r.rank;
      const li = document.createElement('li');
      li.className = r.you ? 'daily-entry mine' : 'daily-entry';
      li.textContent = `${r.rank}. ${r.name}  ${r.score}  `;
      const a = document.createElement('a');
      a.textContent = 'watch';
      a.href = `?replay=${encodeURIComponent(`/api/runs/${r.id}/replay`)}`;
      li.append(a);
      list.append(li);
    }
    if (!rows.length) {
      const li = document.createElement('li');
      li.textContent = 'No runs yet today.';
      list.append(li);
    }
  }

  // Watches the run's phase and the card's taps.
  function poll() {
    const action = mod.ccall('eg_daily_action', 'string', [], []);
    if (action === 'submit') {
      const name = get(KEYS.name);
      if (name && !nameProblem(name)) submit(name);
      else {
        pendingName = submit;
        askName();
      }
    } else if (action === 'board') {
      showBoard();
    }
    const phase = (window.eightGrounds.status().daily || {}).phase || '';
    if (phase === 'result' && lastPhase !== 'result' && loadQueue().length) flush();
    if (phase !== 'result' && lastPhase === 'result') el('daily-board').hidden = true;
    lastPhase = phase;
  }

  // Asks the page's origin for the day; a page served without a board (or
  // offline) plays on its own.
  async function findServer() {
    const ctl = new AbortController();
    const timer = setTimeout(() => ctl.abort(), 3000);
    try {
      const res = await fetch('/api/daily', { signal: ctl.signal, cache: 'no-store' });
      const day = res.ok ? await res.json() : null;
      if (day && typeof day.date === 'string') return day.date;
    } catch (e) {
      /* no server here */
    } finally {
      clearTimeout(timer);
    }
    return null;
  }

  async function start(m) {
    mod = m;
    state.queued = loadQueue().length;
    const date = location.protocol === 'file:' ? null : await findServer();
    if (date) put(KEYS.seen, '1');
    // A page that had a board before offers SUBMIT offline too: the run is
    // kept until the server answers again.
    if (date || get(KEYS.seen)) {
      state.server = true;
      state.date = date || '';
      mod.ccall('eg_daily_server', null, ['string'], [date || '']);
      if (date && state.queued) flush();
      el('daily-name-form').addEventListener('submit', nameChosen);
      // Typing a name is not playing: the game's keys stay out of the form.
      for (const t of ['keydown', 'keyup']) el('daily-name-input').addEventListener(t, (e) => e.stopPropagation());
      el('daily-name-cancel').addEventListener('click', () => { el('daily-name').hidden = true; pendingName = null; });
      el('daily-board-close').addEventListener('click', () => { el('daily-board').hidden = true; });
      setInterval(poll, 100);
    }
    if (params.has('daily')) mod.ccall('eg_daily', null, ['string'], [params.get('date') || '']);
  }
  // The finished run's replay text ('' before it ends).
  const replay = () => (mod ? mod.ccall('eg_daily_replay', 'string', [], []) : '');
  return { start, state, nameProblem, flush, replay };
})();
