// What every browser check file uses: test() registers a check, check()
// asserts, skip() says why a check cannot run in an engine, and the helpers
// every check needs (the page's status, its rooms, the letterbox, a local
// server of the site). A check is `async (t) => ...`, where t is:
//   t.engine    'chromium' | 'firefox' | 'webkit'
//   t.open(query, options)   a new page (fresh storage) on the site's server,
//               options { viewport: {width, height}, scale, touch, screen,
//               frames }; an engine that cannot emulate an option skips the
//               check with its reason. Pages are closed after the check.
//   t.serve(files)   a server of its own for the site, with extra files
//               ({ name: text }) beside it: { base, stop() }
//   t.root, t.native, t.site   the repository, the native game binary and the built site
// A page has goto(url), reload(), eval(fn, arg), waitFor(fn, arg, timeout),
// click(x, y), tap(x, y), key(name), resize(width, height), screenshot()
// (PNG), download(action) ({ name, text } of the file the action saves),
// newTab(url) (another tab with the same storage), errors(), viewport and
// base.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const LAYOUT = [1136, 640];
// Screen points of the main menu's buttons (layout units).
export const START = [568, 388];

export const tests = [];
export const test = (name, fn) => tests.push({ name, fn });

export class Skip extends Error {}
export const skip = (reason) => {
  throw new Skip(reason);
};

export function check(cond, what) {
  if (!cond) throw new Error(what);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export const status = (page) => page.eval(() => window.eightGrounds.status());
export const waitRoom = (page, room, timeout = 10000) =>
  page.waitFor((r) => window.eightGrounds.status().room === r, room, timeout);
export const waitFrames = (page, n, timeout = 15000) =>
  page.waitFor((k) => !!window.eightGrounds && window.eightGrounds.presented >= k, n, timeout);

// A tap on the middle of a page element.
export async function clickElement(page, selector) {
  const at = await page.eval((sel) => {
    const r = document.querySelector(sel).getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  }, selector);
  await page.click(...at);
}

// The file a page saves through a link with a download name, taken in the
// page itself: for drivers that give no downloads (a download of Firefox's
// under its driver can hang the page).
export async function captureDownload(page, action) {
  await page.eval(() => {
    window.egDownloads = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (!this.hasAttribute('download')) return click.call(this);
      const name = this.download;
      window.egDownloads.push(fetch(this.href).then((r) => r.text()).then((text) => ({ name, text })));
      return undefined;
    };
  });
  await action();
  await page.waitFor(() => window.egDownloads.length > 0, null, 5000);
  return (await page.eval(() => Promise.all(window.egDownloads)))[0];
}

// CSS pixel of a layout point, through the page's letterbox.
export function cssPoint(viewport, [lx, ly]) {
  const s = Math.min(viewport.width / LAYOUT[0], viewport.height / LAYOUT[1]);
  return [(viewport.width - LAYOUT[0] * s) / 2 + lx * s,
    (viewport.height - LAYOUT[1] * s) / 2 + ly * s];
}

const answers = async (base) => {
  try {
    await fetch(base, { signal: AbortSignal.timeout(2000) });
    return true;
  } catch (e) {
    return false;
  }
};

let nextPort = 18000 + ((process.pid * 7) % 1500) * 4;

// The site on a fresh local port. python3 runs as the server's own process
// (no shell in between), so killing its pid stops what answers; stop() then
// makes sure that nothing answers any more, since a check of the page
// offline would pass falsely against a server that lived on.
export async function serve(site, files = {}) {
  let dir = site, extra = null;
  if (Object.keys(files).length) {
    extra = mkdtempSync(path.join(os.tmpdir(), 'eg-site-'));
    for (const f of readdirSync(site)) symlinkSync(path.join(site, f), path.join(extra, f));
    for (const [name, text] of Object.entries(files)) writeFileSync(path.join(extra, name), text);
    dir = extra;
  }
  const port = nextPort++;
  const base = `http://127.0.0.1:${port}/`;
  const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', dir,
    String(port)], { stdio: 'ignore' });
  const exited = new Promise((r) => server.once('exit', r));
  for (let i = 0; !(await answers(base)); i++) {
    if (i > 100 || server.exitCode !== null) throw new Error(`no server on ${base}`);
    await sleep(50);
  }
  let stopped = false;
  return {
    base,
    async stop() {
      if (stopped) return;
      stopped = true;
      server.kill();
      await exited;
      if (extra) rmSync(extra, { recursive: true, force: true });
      check(!(await answers(base)), `something still answers on ${base} after the server stopped`);
    },
  };
}
