// The game itself: the built-in player's level as natively, and the save.
import { execFileSync } from 'node:child_process';
import { check, status, test, waitFrames, waitRoom } from '../suite.mjs';

const firstLevel = (page) => page.waitFor(() => window.eightGrounds.levels.length >= 1, null, 90000);

test('a level played by the built-in player, as natively', async (t) => {
  const page = await t.open('?seed=1&no-ads&autoplay&speed=16&no-sw');
  await firstLevel(page);
  // As text: a driver's JSON need not keep the order of the fields.
  const browserLevel = await page.eval(() => JSON.stringify(window.eightGrounds.levels[0]));
  const out = execFileSync(t.native, ['--headless', '--autoplay', '--seed', '1', '--no-ads', '--levels', '1'])
    .toString().trim().split('\n')[0];
  check(JSON.stringify(JSON.parse(out)) === browserLevel, `browser ${browserLevel} vs native ${out}`);
  const errors = await page.errors();
  check(errors.length === 0, errors.join('; '));
});

test('the save survives a reload', async (t) => {
  const page = await t.open('?seed=1&no-ads&autoplay&speed=16&no-sw');
  await firstLevel(page);
  // The gold the level's end wrote (a coin that lands after it waits for the
  // next write).
  const gold = await page.eval(() => window.eightGrounds.levels[0].gold);
  check(gold > 0, `no gold earned (${gold})`);
  await page.waitFor(() => window.eightGrounds.saves > 0, null, 10000);
  await page.goto(`${page.base}?seed=2&no-sw`);
  await waitFrames(page, 3);
  await waitRoom(page, 'room_menu');
  const after = (await status(page)).gold;
  check(after === gold, `gold ${after} after the reload, ${gold} before`);
});
