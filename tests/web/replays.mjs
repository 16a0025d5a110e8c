// The page's bug report and replay viewer: the pause card saves the run so
// far as a replay file that plays natively to the same frame, and ?replay=URL
// plays a replay file in the page to the native end, Space pausing it.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// Adds the checks to run.mjs's list; h holds its helpers.
export function replayTests(test, h) {
  const { open, status, waitRoom, cssPoint, check, native, root } = h;
  const VIEW = { width: 1136, height: 640 };
  const nativeEnd = (file) => JSON.parse(execFileSync(native, ['--headless', '--replay', file])
    .toString().trim().split('\n').pop());

  test('a bug report saved from the pause card plays natively to the same frame', async () => {
    const { context, page, errors } = await open('?seed=3&no-sw', { acceptDownloads: true });
    await waitRoom(page, 'room_menu');
    await page.mouse.click(...cssPoint(VIEW, h.START));
    await waitRoom(page, 'room_levelselect');
    await page.evaluate(() => {
      window.dispatchEvent(new Event('blur'));
      window.dispatchEvent(new Event('focus'));
    });
    await page.waitForFunction(() => !document.getElementById('pause').hidden, null, { timeout: 5000 });
    const held = await status(page);
    await page.waitForTimeout(300);
    check((await status(page)).frame === held.frame, 'the game ran behind the pause card');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#bug-report')]);
    check(/^replay-\d{8}-\d{6}\.egr$/.test(download.suggestedFilename()),
      `bug report named ${download.suggestedFilename()}`);
    const file = path.join(mkdtempSync(path.join(os.tmpdir(), 'eg-report-')), 'report.egr');
    await download.saveAs(file);
    check(!(await page.evaluate(() => document.getElementById('pause').hidden)),
      'saving the report closed the card');
    const end = nativeEnd(file);
    check(end.frame === held.frame && end.room === held.room,
      `the report ends natively at ${end.frame} in ${end.room}, the page was at ${held.frame} in ${held.room}`);
    // A tap elsewhere closes the card and the game goes on.
    await page.mouse.click(300, 300);
    await page.waitForFunction((f) => window.eightGrounds.status().frame > f, held.frame, { timeout: 5000 });
    check(errors.length === 0, errors.join('; '));
    await context.close();
  });

  test('?replay= plays a replay file in the page at 4x to its native end; Space pauses', async () => {
    const replay = path.join(root, 'tests/replays/strike.egr');
    const { context, page, errors } = await open('?replay=watch.egr&speed=4&no-sw', {}, 1,
      (p) => p.route('**/watch.egr', (r) => r.fulfill({ body: readFileSync(replay, 'utf8') })));
    await page.waitForFunction(() => window.eightGrounds.status().frame > 20, null, { timeout: 10000 });
    check((await status(page)).replay.speed === 4, 'not at 4x');
    await page.keyboard.press('Space');
    const a = await status(page);
    await page.waitForTimeout(300);
    const b = await status(page);
    check(a.replay.paused && b.frame === a.frame, `frames went on while paused: ${a.frame} -> ${b.frame}`);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.eightGrounds.status().replay.ended, null, { timeout: 20000 });
    const end = await status(page), want = nativeEnd(replay);
    check(end.frame === want.frame && end.room === want.room && end.gold === want.state.gold,
      `the page ended at ${JSON.stringify(end)}, natively ${want.frame} ${want.room} ${want.state.gold}`);
    // The player's own save is not the replay's.
    check(await page.evaluate(() => !Object.keys(localStorage).some((k) => k.startsWith('eightgrounds:'))),
      'the replay wrote the player\'s save');
    check(errors.length === 0, errors.join('; '));
    await context.close();
  });

  test('a replay that cannot be fetched or read says so', async () => {
    for (const body of [null, 'not a replay\n']) {
      const { context, page } = await open('?replay=watch.egr&no-sw', {}, 0, (p) => p.route('**/watch.egr',
        (r) => (body === null ? r.fulfill({ status: 404, body: '' }) : r.fulfill({ body }))));
      await page.waitForFunction(() => document.body.classList.contains('failed'), null, { timeout: 10000 });
      const said = await page.evaluate(() => document.getElementById('failed').textContent);
      check(said.includes('watch.egr'), `the page says "${said}"`);
      await context.close();
    }
  });
}
