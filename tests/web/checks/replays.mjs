// The page's bug report and replay viewer: the pause card saves the run so
// far as a replay file that plays natively to the same frame, and ?replay=URL
// plays a replay file in the page to the native end, Space pausing it.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { check, clickElement, cssPoint, sleep, START, status, test, waitRoom } from '../suite.mjs';

const nativeEnd = (t, file) => JSON.parse(execFileSync(t.native, ['--headless', '--replay', file])
  .toString().trim().split('\n').pop());

test('a bug report saved from the pause card plays natively to the same frame', async (t) => {
  const page = await t.open('?seed=3&no-sw');
  await waitRoom(page, 'room_menu');
  await page.click(...cssPoint(page.viewport, START));
  await waitRoom(page, 'room_levelselect');
  await page.eval(() => {
    window.dispatchEvent(new Event('blur'));
    window.dispatchEvent(new Event('focus'));
  });
  await page.waitFor(() => !document.getElementById('pause').hidden, null, 5000);
  const held = await status(page);
  await sleep(300);
  check((await status(page)).frame === held.frame, 'the game ran behind the pause card');
  const report = await page.download(() => clickElement(page, '#bug-report'));
  check(/^replay-\d{8}-\d{6}\.egr$/.test(report.name), `bug report named ${report.name}`);
  const file = path.join(mkdtempSync(path.join(os.tmpdir(), 'eg-report-')), 'report.egr');
  writeFileSync(file, report.text);
  check(!(await page.eval(() => document.getElementById('pause').hidden)), 'saving the report closed the card');
  const end = nativeEnd(t, file);
  check(end.frame === held.frame && end.room === held.room,
    `the report ends natively at ${end.frame} in ${end.room}, the page was at ${held.frame} in ${held.room}`);
  // A tap elsewhere closes the card and the game goes on.
  await page.click(300, 300);
  await page.waitFor((f) => window.eightGrounds.status().frame > f, held.frame, 5000);
  const errors = await page.errors();
  check(errors.length === 0, errors.join('; '));
});

test('?replay= plays a replay file in the page at 4x to its native end; Space pauses', async (t) => {
  const replay = path.join(t.root, 'tests/replays/strike.egr');
  const server = await t.serve({ 'watch.egr': readFileSync(replay, 'utf8') });
  const page = await t.open('?replay=watch.egr&speed=4&no-sw', { base: server.base, frames: 1 });
  await page.waitFor(() => window.eightGrounds.status().frame > 20, null, 10000);
  check((await status(page)).replay.speed === 4, 'not at 4x');
  await page.key('Space');
  const a = await status(page);
  await sleep(300);
  const b = await status(page);
  check(a.replay.paused && b.frame === a.frame, `frames went on while paused: ${a.frame} -> ${b.frame}`);
  await page.key('Space');
  await page.waitFor(() => window.eightGrounds.status().replay.ended, null, 20000);
  const end = await status(page), want = nativeEnd(t, replay);
  check(end.frame === want.frame && end.room === want.room && end.gold === want.state.gold,
    `the page ended at ${JSON.stringify(end)}, natively ${want.frame} ${want.room} ${want.state.gold}`);
  // The player's own save is not the replay's.
  check(await page.eval(() => !Object.keys(localStorage).some((k) => k.startsWith('eightgrounds:'))),
    'the replay wrote the player\'s save');
  const errors = await page.errors();
  check(errors.length === 0, errors.join('; '));
});

test('a replay that cannot be fetched or read says so', async (t) => {
  const server = await t.serve({ 'garbled.egr': 'not a replay\n' });
  for (const name of ['missing.egr', 'garbled.egr']) {
    const page = await t.open(`?replay=${name}&no-sw`, { base: server.base, frames: 0 });
    await page.waitFor(() => document.body.classList.contains('failed'), null, 10000);
    const said = await page.eval(() => document.getElementById('failed').textContent);
    check(said.includes(name), `the page says "${said}" of ${name}`);
  }
});
