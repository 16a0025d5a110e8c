/*
 * Holds the leaderboard page as three string literals: markup, script and stylesheet. Each
 * function returns a view of static storage, so nothing is allocated and the views stay valid for
 * the life of the program. The markup pulls in the other two from /board.css and /board.js, and
 * the script finds its elements by id, so ids, class names and paths have to change together. In
 * the browser the script asks /api/daily for the current day, fills the day picker from it, then
 * fetches one day's board at a time and rebuilds the table.
 */
#include "server/board_page.h"

namespace eg::server {

// The markup holds no inline script or style, which the Content-Security-Policy set in routes()
// would block. The script tag is deferred, so the elements it looks up by id exist by the time it
// runs.
std::string_view boardHtml() {
  return R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Eight Grounds: the daily board</title>
<link rel="stylesheet" href="/board.css">
<script src="/board.js" defer></script>
</head>
<body>
<header>
  <h1>The daily hunt</h1>
  <p id="challenge"></p>
  <label>Day <select id="day"></select></label>
</header>
<main>
  <p id="status">Loading the board...</p>
  <table>
    <thead><tr><th>#</th><th>Name</th><th>Score</th><th>Levels</th><th>Kills</th><th></th></tr></thead>
    <tbody id="rows"></tbody>
  </table>
  <p class="note">Every score here was replayed by the server from the run's input.</p>
</main>
</body>
</html>
)";
}

// start() runs once; show() runs for the first day and again on each change of the picker. The
// seven options are counted back from the server's date, with the arithmetic in UTC so that the
// visitor's time zone cannot shift a day. A date in the query string is used only if it is one of
// those options. The body's data-state goes from loading to ready or error.
std::string_view boardJs() {
  return R"(// The day's board. Everything a player typed goes in as text (textContent).
'use strict';
(function () {
  const picker = document.getElementById('day');
  const rows = document.getElementById('rows');
  const status = document.getElementById('status');

  function addDays(date, n) {
    const d = new Date(date + 'T00:00:00Z');
    d.setUTCDate(d.getUTCDate() + n);
    return d.toISOString().slice(0, 10);
  }

  function cell(tr, text) {
    const td = document.createElement('td');
    td.textContent = String(text);
    tr.appendChild(td);
    return td;
  }

  async function show(date) {
    status.textContent = 'Loading the board...';
    rows.replaceChildren();
    document.body.dataset.state = 'loading';
    try {
      const r = await fetch('/api/boards/daily/' + encodeURIComponent(date) + '?limit=50');
      if (!r.ok) throw new Error('the server answered ' + r.status);
      const board = await r.json();
      for (const e of board.entries) {
        const tr = document.createElement('tr');
        cell(tr, e.rank);
        cell(tr, e.name).className = 'name';
        cell(tr, e.score);
        cell(tr, e.levelsWon);
        cell(tr, e.kills);
        const a = document.createElement('a');
        a.href = '/?replay=' + encodeURIComponent(e.replay);
        a.textContent = 'watch';
        cell(tr, '').appendChild(a);
        rows.appendChild(tr);
      }
      status.textContent = board.entries.length
        ? board.total + (board.total === 1 ? ' player' : ' players')
        : 'No runs on this day yet.';
      document.body.dataset.state = 'ready';
    } catch (err) {
      status.textContent = 'The board could not be loaded: ' + err.message + '.';
      document.body.dataset.state = 'error';
    }
  }

  async function start() {
    let today;
    try {
      const r = await fetch('/api/daily');
      const day = await r.json();
      today = day.date;
      document.getElementById('challenge').textContent =
        'Today: ground ' + day.ground + '. Play until you miss a level.';
    } catch (err) {
      status.textContent = 'The server did not answer.';
      document.body.dataset.state = 'error';
      return;
    }
    for (let i = 0; i < 7; i++) {
      const date = addDays(today, -i);
      const o = document.createElement('option');
      o.value = date;
      o.textContent = i === 0 ? date + ' (today)' : date;
      picker.appendChild(o);
    }
    const wanted = new URLSearchParams(location.search).get('date');
    if (wanted && [...picker.options].some((o) => o.value === wanted)) picker.value = wanted;
    picker.addEventListener('change', () => show(picker.value));
    show(picker.value);
  }

  start();
})();
)";
}

// td.name matches the class the script puts on the name cell; white-space: pre keeps repeated
// spaces in a name visible, as names may contain spaces.
std::string_view boardCss() {
  return R"(body { font-family: sans-serif; margin: 0 auto; max-width: 40rem; padding: 1rem;
  background: #1d2a1a; color: #f1ead2; }
h1 { margin: 0 0 .25rem; }
select { font-size: 1rem; }
table { width: 100%; border-collapse: collapse; margin-top: .5rem; }
th, td { text-align: left; padding: .35rem .5rem; border-bottom: 1px solid #3d4d36; }
td.name { white-space: pre; overflow-wrap: anywhere; }
a { color: #ffd86b; }
.note { font-size: .85rem; opacity: .7; }
)";
}

}  // namespace eg::server
