// Replays in the page: the pause card's "save a bug report" (the run so far,
// recorded from its start, downloaded as a replay file; F9 does the same),
// and ?replay=URL, which plays a replay file in the page at ?speed=1, 2 or 4
// times real time. While watching, Space pauses and 1, 2 and 4 set the speed.
'use strict';

window.eightGroundsReplays = (() => {
  const params = new URLSearchParams(location.search);
  const el = (id) => document.getElementById(id);
  const WATCHED = '/watched.egr';
  let mod = null;

  function stamp() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
      `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
  }

  function saveBugReport() {
    const text = mod.UTF8ToString(mod._eg_bug_report());
    if (!text) return;
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    a.download = `replay-${stamp()}.egr`;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  return {
    watching: () => params.has('replay'),

    // The module is up and the game started.
    attach(m) {
      mod = m;
      const button = el('bug-report');
      button.hidden = params.has('replay');  // a replay has nothing of its own to report
      // The button is the card's one live spot: a tap on it saves, and does not
      // close the card as a tap elsewhere does.
      button.addEventListener('pointerdown', (e) => e.stopPropagation());
      button.addEventListener('click', (e) => {
        e.stopPropagation();
        saveBugReport();
      });
      window.addEventListener('keydown', (e) => {
        if (e.code === 'F9' && !e.repeat) {
          e.preventDefault();
          saveBugReport();
        }
      });
    },

    // Fetches the replay and starts watching it. Returns false when it cannot
    // be played, and the page says so (the reason is on the console).
    async start(m) {
      const refuse = () => {
        el('failed').textContent = `The replay ${params.get('replay')} cannot be played ` +
          '(the reason is on the console).';
        return false;
      };
      let text;
      try {
        const r = await fetch(params.get('replay'));
        if (!r.ok) throw new Error(`${r.status} ${r.statusText}`);
        text = await r.text();
      } catch (e) {
        console.warn(`eightgrounds: cannot fetch the replay ${params.get('replay')}: ${e}`);
        return refuse();
      }
      m.FS.writeFile(WATCHED, text);
      const speed = [1, 2, 4].includes(parseInt(params.get('speed'), 10))
        ? parseInt(params.get('speed'), 10) : 1;
      if (!m.ccall('eg_start_replay', 'number', ['string', 'number'], [WATCHED, speed])) return refuse();
      window.addEventListener('keydown', (e) => {
        if (e.repeat) return;
        if (e.code === 'Space') m._eg_replay_pause();
        else if (e.key === '1' || e.key === '2' || e.key === '4') m._eg_replay_speed(Number(e.key));
        else return;
        e.preventDefault();
      });
      return true;
    },
  };
})();
