// The menu: drawn as on the desktop, driven by taps and the back key, and
// paused with the tab.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { check, cssPoint, sleep, START, status, test, waitRoom } from '../suite.mjs';

// Mean difference per channel of two PNG pictures, both scaled to 284x160,
// worked out in the page itself (every engine decodes PNG).
export const pictureDifference = (page, a, b) => page.eval(async ([pa64, pb64]) => {
  const load = (src) => new Promise((done, fail) => {
    const img = new Image();
    img.onload = () => done(img);
    img.onerror = () => fail(new Error('a picture did not decode'));
    img.src = `data:image/png;base64,${src}`;
  });
  const [ia, ib] = await Promise.all([load(pa64), load(pb64)]);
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
}, [a.toString('base64'), b.toString('base64')]);

test('main menu drawn, close to the desktop\'s', async (t) => {
  const page = await t.open('?seed=1&no-sw');
  await waitRoom(page, 'room_menu');
  await sleep(700);
  const shot = await page.screenshot();
  const diff = await pictureDifference(page, shot, readFileSync(path.join(t.root, 'docs/menu.png')));
  check(diff < 10, `the menu differs from the desktop's by ${diff.toFixed(1)} per channel`);
  const errors = await page.errors();
  check(errors.length === 0, errors.join('; '));
});

test('a tap on start reaches the ground selection', async (t) => {
  const page = await t.open('?seed=1&no-sw');
  await waitRoom(page, 'room_menu');
  // An overlay the game has hidden is really gone from the page (the menu's
  // banner once covered the level's clock).
  const overlaysAgree = () => page.eval(() => ['banner', 'card', 'over'].every((id) => {
    const e = document.getElementById(id);
    return e.hidden === (getComputedStyle(e).display === 'none');
  }));
  check(await overlaysAgree(), 'an overlay is drawn against its hidden flag on the menu');
  await page.click(...cssPoint(page.viewport, START));
  await waitRoom(page, 'room_levelselect');
  await sleep(200);
  check(await overlaysAgree(), 'an overlay is drawn against its hidden flag after the menu');
});

test('the game pauses when the tab is hidden', async (t) => {
  const page = await t.open('?seed=1&no-sw');
  await waitRoom(page, 'room_menu');
  const hide = (hidden) => page.eval((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await hide(true);
  const a = await status(page);
  await sleep(500);
  const b = await status(page);
  check(a.paused && b.frame === a.frame, `frames went on while hidden: ${a.frame} -> ${b.frame}`);
  await hide(false);
  await sleep(300);
  const c = await status(page);
  // Back, the game waits behind the pause card for a tap.
  check(!c.paused && c.pauseCard && c.frame === b.frame, 'the game went on behind the pause card');
  await page.click(300, 300);
  await sleep(300);
  const d = await status(page);
  check(!d.pauseCard && d.frame > c.frame, 'the game did not resume');
});

test('the back key on the main menu closes the game; a tap plays again', async (t) => {
  const page = await t.open('?seed=1&no-sw');
  await waitRoom(page, 'room_menu');
  await page.key('Escape');
  await page.waitFor(() => window.eightGrounds.status().over, null, 5000);
  check(!(await page.eval(() => document.getElementById('over').hidden)), 'no card says so');
  await page.click(300, 300);
  await page.waitFor(() => !window.eightGrounds.status().over, null, 5000);
  await waitRoom(page, 'room_menu');
  check(await page.eval(() => document.getElementById('over').hidden), 'the card stays up');
});
