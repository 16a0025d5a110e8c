// The browser game in a real browser: Debian's chromium, driven by
// playwright-core. Usage: node run.mjs SITE_DIR [NATIVE_BINARY]
// Serves SITE_DIR on a local port, runs every check, prints
// "N passed, N failed" and exits non-zero when any failed.
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { replayTests } from './replays.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.argv[2] || path.join(root, 'build/web/site'));
const native = process.argv[3] || path.join(root, 'build/release/eightgrounds');
const port = 18000 + (process.pid % 2000);
const base = `http://127.0.0.1:${port}/`;

// Screen points of the main menu's buttons (layout units).
const START = [568, 388];
const LAYOUT = [1136, 640];

const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', site,
  String(port)], { stdio: 'ignore' });
const browser = await (async () => {
  for (let i = 0; ; i++) {
    try {
      await fetch(base);
      break;
    } catch (e) {
      if (i > 50) throw new Error(`no server on ${base}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=user-gesture-required'],
  });
})();

function check(cond, what) {
  if (!cond) throw new Error(what);
}

async function open(url, options = {}, frames = 3, prepare = null) {
  const context = await browser.newContext({ viewport: { width: 1136, height: 640 }, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (prepare) await prepare(page);
  await page.goto(base + url);
  await page.waitForFunction((n) => window.eightGrounds && window.eightGrounds.presented >= n, frames,
    { timeout: 15000 });
  return { context, page, errors };
}

const status = (page) => page.evaluate(() => window.eightGrounds.status());
const waitRoom = (page, room, timeout = 10000) => page.waitForFunction(
  (r) => window.eightGrounds.status().room === r, room, { timeout });

// CSS pixel of a layout point, through the page's letterbox.
function cssPoint(viewport, [lx, ly]) {
  const s = Math.min(viewport.width / LAYOUT[0], viewport.height / LAYOUT[1]);
  return [(viewport.width - LAYOUT[0] * s) / 2 + lx * s, (viewport.height - LAYOUT[1] * s) / 2 + ly * s];
}

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test('main menu drawn, close to the desktop\'s', async () => {
  const { context, page, errors } = await open('?seed=1&no-sw');
  await waitRoom(page, 'room_menu');
  await page.waitForTimeout(700);
  const shot = (await page.screenshot()).toString('base64');
  const desktop = readFileSync(path.join(root, 'docs/menu.png')).toString('base64');
  // Both pictures compared in the page itself: mean difference per channel.
  const diff = await page.evaluate(async ([a, b]) => {
    const load = (src) => new Promise((done) => {
      const img = new Image();
      img.onload = () => done(img);
      img.src = `data:image/png;base64,${src}`;
    });
    const [ia, ib] = await Promise.all([load(a), load(b)]);
    const pixels = (img) => {
      const c = document.createElement('canvas');
      c.width = 284;
      c.height = 160;
      const x = c.getContext('2d');
      x.drawImage(img, 0, 0, c.width, c.height);
      return x.getImageData(0, 0, c.width, c.height).data;
    };
    const pa = pixels(ia), pb = pixels(ib);
    let sum = 0;
    for (let i = 0; i < pa.length; i += 4) {
      sum += Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2]);
    }
    return sum / ((pa.length / 4) * 3);
  }, [shot, desktop]);
  check(diff < 10, `the menu differs from the desktop's by ${diff.toFixed(1)} per channel`);
  check(errors.length === 0, errors.join('; '));
  await context.close();
});

test('a tap on start reaches the ground selection', async () => {
  const { context, page } = await open('?seed=1&no-sw');
  await waitRoom(page, 'room_menu');
  // An overlay the game has hidden is really gone from the page (the menu's
  // banner once covered the level's clock).
  const overlaysAgree = () => page.evaluate(() => ['banner', 'card', 'over'].every((id) => {
    const e = document.getElementById(id);
    return e.hidden === (getComputedStyle(e).display === 'none');
  }));
  check(await overlaysAgree(), 'an overlay is drawn against its hidden flag on the menu');
  await page.mouse.click(...cssPoint({ width: 1136, height: 640 }, START));
  await waitRoom(page, 'room_levelselect');
  await page.waitForTimeout(200);
  check(await overlaysAgree(), 'an overlay is drawn against its hidden flag after the menu');
  await context.close();
});

test('a touch tap on a landscape phone at pixel ratio 3', async () => {
  const viewport = { width: 844, height: 390 };
  const { context, page } = await open('?seed=1&no-sw',
    { viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const size = await page.evaluate(() => [document.getElementById('game').width,
    document.getElementById('game').height]);
  check(size[0] === 844 * 3 && size[1] === 390 * 3, `canvas is ${size}, not the device's pixels`);
  check(await page.evaluate(() => document.getElementById('turn').hidden), 'turn card up on a landscape phone');
  await waitRoom(page, 'room_menu');
  await page.touchscreen.tap(...cssPoint(viewport, START));
  await waitRoom(page, 'room_levelselect');
  await context.close();
});

test('an upright phone is asked to turn, and the game waits', async () => {
  const { context, page } = await open('?seed=1&no-sw',
    { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, 1);
  check(!(await page.evaluate(() => document.getElementById('turn').hidden)), 'no turn card');
  check((await status(page)).paused, 'the game runs behind the turn card');
  await context.close();
});

test('a level played by the built-in player, as natively', async () => {
  const { context, page, errors } = await open('?seed=1&no-ads&autoplay&speed=16&no-sw');
  await page.waitForFunction(() => window.eightGrounds.levels.length >= 1, null, { timeout: 90000 });
  const browserLevel = JSON.stringify((await page.evaluate(() => window.eightGrounds.levels))[0]);
  const out = execFileSync(native, ['--headless', '--autoplay', '--seed', '1', '--no-ads', '--levels', '1'])
    .toString().trim().split('\n')[0];
  check(JSON.stringify(JSON.parse(out)) === browserLevel, `browser ${browserLevel} vs native ${out}`);
  check(errors.length === 0, errors.join('; '));
  await context.close();
});

test('the daily hunt: a tap on its menu button opens the briefing; ?daily plays as natively', async () => {
  const viewport = { width: 1136, height: 640 };
  let { context, page, errors } = await open('?seed=1&no-ads&no-sw', { viewport }, 10);
  const [x, y] = cssPoint(viewport, [968, 64]);  // the DAILY button
  await page.mouse.click(x, y);
  await page.waitForFunction(() => (window.eightGrounds.status().daily || {}).phase === 'briefing',
    null, { timeout: 10000 });
  await context.close();
  ({ context, page, errors } = await open('?daily&date=2027-02-14&autoplay&speed=8&skill=casual&no-ads&no-sw'));
  await page.waitForFunction(() => (window.eightGrounds.status().daily || {}).phase === 'result',
    null, { timeout: 120000 });
  const daily = (await status(page)).daily;
  const played = JSON.parse(execFileSync(native, ['--headless', '--autoplay', '--daily', '--date',
    '2027-02-14', '--skill', 'casual']).toString());
  check(daily.score === played.score && daily.levelsWon === played.levelsWon,
    `browser ${JSON.stringify(daily)} vs native ${JSON.stringify(played)}`);
  check(errors.length === 0, errors.join('; '));
  await context.close();
});

test('the save survives a reload', async () => {
  const { context, page } = await open('?seed=1&no-ads&autoplay&speed=16&no-sw');
  await page.waitForFunction(() => window.eightGrounds.levels.length >= 1, null, { timeout: 90000 });
  const gold = (await status(page)).gold;
  check(gold > 0, `no gold earned (${gold})`);
  await page.waitForFunction(() => window.eightGrounds.saves > 0);
  await page.goto(`${base}?seed=2&no-sw`);
  await page.waitForFunction(() => window.eightGrounds && window.eightGrounds.presented > 2);
  await waitRoom(page, 'room_menu');
  const after = (await status(page)).gold;
  check(after === gold, `gold ${after} after the reload, ${gold} before`);
  await context.close();
});

test('the page works offline after its first load', async () => {
  const { context, page } = await open('?seed=1');
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r));
    }
  });
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.eightGrounds && window.eightGrounds.presented > 2, null,
    { timeout: 15000 });
  await waitRoom(page, 'room_menu');
  const missing = await page.evaluate(() => window.eightGrounds.missingPictures || 0);
  check(missing === 0, `${missing} pictures missing offline`);
  await context.close();
});

test('sound starts after the first tap', async () => {
  const { context, page } = await open('?seed=1&no-sw');
  await waitRoom(page, 'room_menu');
  const before = await page.evaluate(() => [window.eightGrounds.audio, window.eightGrounds.soundsPlayed]);
  check(before[0] === 'locked' && before[1] === 0, `sound before any tap: ${before}`);
  await page.mouse.click(...cssPoint({ width: 1136, height: 640 }, START));
  await waitRoom(page, 'room_levelselect');
  await page.waitForFunction(() => window.eightGrounds.audio === 'running', null, { timeout: 5000 });
  // Back to the menu and start again: the button's click is heard now.
  await page.keyboard.press('Escape');
  await waitRoom(page, 'room_menu');
  await page.mouse.click(...cssPoint({ width: 1136, height: 640 }, START));
  await waitRoom(page, 'room_levelselect');
  const played = await page.evaluate(() => window.eightGrounds.soundsPlayed);
  check(played > 0, 'no sound played after taps');
  await context.close();
});

test('the game pauses when the tab is hidden', async () => {
  const { context, page } = await open('?seed=1&no-sw');
  await waitRoom(page, 'room_menu');
  const hide = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await hide(true);
  const a = await status(page);
  await page.waitForTimeout(500);
  const b = await status(page);
  check(a.paused && b.frame === a.frame, `frames went on while hidden: ${a.frame} -> ${b.frame}`);
  await hide(false);
  await page.waitForTimeout(300);
  const c = await status(page);
  // Back, the game waits behind the pause card for a tap.
  check(!c.paused && c.pauseCard && c.frame === b.frame, 'the game went on behind the pause card');
  await page.mouse.click(300, 300);
  await page.waitForTimeout(300);
  const d = await status(page);
  check(!d.pauseCard && d.frame > c.frame, 'the game did not resume');
  await context.close();
});

test('the back key on the main menu closes the game; a tap plays again', async () => {
  const { context, page } = await open('?seed=1&no-sw');
  await waitRoom(page, 'room_menu');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.eightGrounds.status().over, null, { timeout: 5000 });
  check(!(await page.evaluate(() => document.getElementById('over').hidden)), 'no card says so');
  await page.mouse.click(300, 300);
  await page.waitForFunction(() => !window.eightGrounds.status().over, null, { timeout: 5000 });
  await waitRoom(page, 'room_menu');
  check(await page.evaluate(() => document.getElementById('over').hidden), 'the card stays up');
  await context.close();
});

test('one tab plays: another waits with a card, and takes over when it closes', async () => {
  const { context, page } = await open('?seed=1&no-ads&autoplay&speed=16&no-sw');
  await page.waitForFunction(() => window.eightGrounds.levels.length >= 1, null, { timeout: 90000 });
  await page.waitForFunction(() => window.eightGrounds.saves > 0);
  const gold = (await status(page)).gold;
  const other = await context.newPage();
  await other.goto(`${base}?seed=2&no-sw`);
  await other.waitForFunction(() => !document.getElementById('other-tab').hidden, null,
    { timeout: 10000 });
  check(await other.evaluate(() => document.getElementById('other-tab').textContent
    .includes('Playing in another tab')), 'the waiting tab does not say why');
  await other.waitForTimeout(500);
  check(await other.evaluate(() => window.eightGrounds.presented === 0), 'the waiting tab plays');
  await page.close();
  await other.waitForFunction(() => window.eightGrounds.presented > 2, null, { timeout: 15000 });
  check(await other.evaluate(() => document.getElementById('other-tab').hidden), 'the card stays');
  await waitRoom(other, 'room_menu');
  const after = (await status(other)).gold;
  check(after === gold, `gold ${after} in the tab that took over, ${gold} in the first`);
  await context.close();
});

test('stored files keep every byte; older text values still load', async () => {
  const { context, page } = await open('?seed=1&no-ads&no-sw');
  const bad = await page.evaluate(() => {
    const s = window.egStorage;
    const all = new Uint8Array(512);
    for (let i = 0; i < all.length; i++) all[i] = i % 256;
    // A NUL first, and the UTF-8 bytes of a lone surrogate followed by text.
    const cases = [all, new Uint8Array([0, 65, 0]), new Uint8Array([0xed, 0xa0, 0x80, 0x41, 0x42])];
    return cases.filter((c) => {
      const back = s.decode(s.encode(c));
      return back.length !== c.length || back.some((b, i) => b !== c[i]);
    }).length;
  });
  check(bad === 0, `${bad} byte strings changed in a round trip`);
  const kept = await page.evaluate(() => {
    const v = window.egStorage.encode(new Uint8Array([0, 0xff, 0xed, 0xa0, 0x80, 10]));
    localStorage.setItem('eightgrounds:save.sav.unreadable', v);
    localStorage.setItem('eightgrounds:save.sav', '[save1]\ngold=777\n');  // as older pages stored it
    return v;
  });
  await page.reload();
  await page.waitForFunction(() => window.eightGrounds && window.eightGrounds.presented > 2);
  await waitRoom(page, 'room_menu');
  check((await status(page)).gold === 777, 'a save stored as text did not load');
  check(await page.evaluate(() => localStorage.getItem('eightgrounds:save.sav.unreadable')) === kept,
    'a set-aside file changed in the mirror');
  await context.close();
});

test('a save the browser refuses for space is told on the page until one is kept', async () => {
  const { context, page } = await open('?seed=1&no-ads&autoplay&speed=16&levels=2&no-sw');
  await page.evaluate(() => {
    // Fill the page's storage to the brim.
    let chunk = 'x'.repeat(1 << 20);
    for (let i = 0; chunk.length > 0; i++) {
      try {
        localStorage.setItem(`filler${i}`, chunk);
      } catch (e) {
        chunk = chunk.slice(0, chunk.length >> 1);
      }
    }
  });
  await page.waitForFunction(() => {
    const line = document.getElementById('save-problem');
    return line && !line.hidden && line.textContent.includes('Progress not saved');
  }, null, { timeout: 90000 });
  await page.evaluate(() => {
    for (const k of Object.keys(localStorage)) if (k.startsWith('filler')) localStorage.removeItem(k);
  });
  await page.waitForFunction(() => document.getElementById('save-problem').hidden, null,
    { timeout: 90000 });
  await context.close();
});

replayTests(test, { open, status, waitRoom, cssPoint, check, native, root, START });

let passed = 0, failed = 0;
for (const t of tests) {
  const started = Date.now();
  try {
    await t.fn();
    passed++;
    console.log(`ok   ${t.name} (${Date.now() - started} ms)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${t.name}: ${e.message.split('\n')[0]}`);
  }
}
await browser.close();
server.kill();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
