// The daily hunt in the page: its menu button opens the briefing, and
// ?daily plays the day's hunt as the native game does.
import { execFileSync } from 'node:child_process';
import { check, cssPoint, status, test } from '../suite.mjs';

test('the daily hunt: a tap on its menu button opens the briefing; ?daily plays as natively', async (t) => {
  const menu = await t.open('?seed=1&no-ads&no-sw', { frames: 10 });
  await menu.click(...cssPoint(menu.viewport, [968, 64]));  // the DAILY button
  await menu.waitFor(() => (window.eightGrounds.status().daily || {}).phase === 'briefing', null, 10000);
  await menu.close();
  const page = await t.open('?daily&date=2027-02-14&autoplay&speed=64&skill=casual&no-ads&no-sw');
  await page.waitFor(() => (window.eightGrounds.status().daily || {}).phase === 'result', null, 120000);
  const daily = (await status(page)).daily;
  const played = JSON.parse(execFileSync(t.native, ['--headless', '--autoplay', '--daily', '--date',
    '2027-02-14', '--skill', 'casual']).toString());
  check(daily.score === played.score && daily.levelsWon === played.levelsWon,
    `browser ${JSON.stringify(daily)} vs native ${JSON.stringify(played)}`);
  const errors = await page.errors();
  check(errors.length === 0, errors.join('; '));
});
