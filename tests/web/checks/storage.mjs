// The save in the browser's storage: one tab plays at a time, stored files
// keep every byte, and a save refused for space is told on the page.
import { check, sleep, status, test, waitFrames, waitRoom } from '../suite.mjs';

test('one tab plays: another waits with a card, and takes over when it closes', async (t) => {
  const page = await t.open('?seed=1&no-ads&autoplay&speed=16&no-sw');
  await page.waitFor(() => window.eightGrounds.levels.length >= 1, null, 90000);
  await page.waitFor(() => window.eightGrounds.saves > 0, null, 10000);
  // The gold the level's end wrote (a coin that lands after it waits for
  // the next write).
  const gold = await page.eval(() => window.eightGrounds.levels[0].gold);
  const other = await page.newTab(`${page.base}?seed=2&no-sw`);
  await other.waitFor(() => !document.getElementById('other-tab').hidden, null, 10000);
  check(await other.eval(() => document.getElementById('other-tab').textContent
    .includes('Playing in another tab')), 'the waiting tab does not say why');
  await sleep(500);
  check(await other.eval(() => window.eightGrounds.presented === 0), 'the waiting tab plays');
  await page.close();
  await waitFrames(other, 3);
  check(await other.eval(() => document.getElementById('other-tab').hidden), 'the card stays');
  await waitRoom(other, 'room_menu');
  const after = (await status(other)).gold;
  check(after === gold, `gold ${after} in the tab that took over, ${gold} in the first`);
});

test('stored files keep every byte; older text values still load', async (t) => {
  const page = await t.open('?seed=1&no-ads&no-sw');
  const bad = await page.eval(() => {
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
  const kept = await page.eval(() => {
    const v = window.egStorage.encode(new Uint8Array([0, 0xff, 0xed, 0xa0, 0x80, 10]));
    localStorage.setItem('eightgrounds:save.sav.unreadable', v);
    localStorage.setItem('eightgrounds:save.sav', '[save1]\ngold=777\n');  // as older pages stored it
    return v;
  });
  await page.reload();
  await waitFrames(page, 3);
  await waitRoom(page, 'room_menu');
  check((await status(page)).gold === 777, 'a save stored as text did not load');
  check(await page.eval(() => localStorage.getItem('eightgrounds:save.sav.unreadable')) === kept,
    'a set-aside file changed in the mirror');
});

test('a save the browser refuses for space is told on the page until one is kept', async (t) => {
  const page = await t.open('?seed=1&no-ads&autoplay&speed=16&levels=2&no-sw');
  await page.eval(() => {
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
  await page.waitFor(() => {
    const line = document.getElementById('save-problem');
    return line && !line.hidden && line.textContent.includes('Progress not saved');
  }, null, 90000);
  await page.eval(() => {
    for (const k of Object.keys(localStorage)) if (k.startsWith('filler')) localStorage.removeItem(k);
  });
  await page.waitFor(() => document.getElementById('save-problem').hidden, null, 90000);
});
