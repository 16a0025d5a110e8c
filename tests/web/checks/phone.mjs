// Phones: touch taps at a high pixel ratio, and the card that asks for an
// upright phone to be turned, whatever the browser says of its pointer.
import { check, cssPoint, sleep, START, status, test, waitRoom } from '../suite.mjs';

const turnCardUp = (page) => page.eval(() => !document.getElementById('turn').hidden);

test('a touch tap on a landscape phone at pixel ratio 3', async (t) => {
  const page = await t.open('?seed=1&no-sw', { viewport: { width: 844, height: 390 }, scale: 3, touch: true });
  const [w, h, box] = await page.eval(() => {
    const c = document.getElementById('game');
    const r = c.getBoundingClientRect();
    return [c.width, c.height, [r.left, r.top, r.width, r.height]];
  });
  // Two canvas pixels to a CSS pixel at most: the device's finer pixels
  // cost every frame and cannot be told apart at a phone's size.
  check(w === box[2] * 2 && h === box[3] * 2, `canvas of ${w}x${h} shown at ${box}: not 2 pixels a CSS pixel`);
  // The canvas covers the 1136 x 640 view, centred, and not the bars
  // beside it: 692.25 CSS pixels of 844 across, the full 390 down.
  check(box[0] === 76 && box[1] === 0 && box[2] === 693 && box[3] === 390,
    `canvas at ${box}, not over the view (76, 0, 693, 390)`);
  check(!(await turnCardUp(page)), 'turn card up on a landscape phone');
  await waitRoom(page, 'room_menu');
  await page.tap(...cssPoint(page.viewport, START));
  await waitRoom(page, 'room_levelselect');
});

// What makes a phone: chromium's emulation reports a coarse pointer and touch
// points; Firefox's, touch points only (its pointer stays fine); a phone-sized
// screen says it with no touch reported at all.
const phones = [
  ['a touch screen', { scale: 3, touch: true }],
  ['a phone-sized screen that reports no touch', { screen: { width: 390, height: 844 } }],
];
for (const [what, o] of phones) {
  test(`upright phone (${what}): asked to turn, the game waits until turned`, async (t) => {
    const page = await t.open('?seed=1&no-sw', { viewport: { width: 390, height: 844 }, frames: 1, ...o });
    check(await turnCardUp(page), 'no turn card');
    check((await status(page)).paused, 'the game runs behind the turn card');
    await page.resize(844, 390);
    await page.waitFor(() => document.getElementById('turn').hidden, null, 5000)
      .catch(() => check(false, 'the card stays up when the phone is turned'));
    await waitRoom(page, 'room_menu');
    // Turned, the game waits behind the pause card for a tap, as after any pause.
    check((await status(page)).pauseCard, 'no pause card once turned');
    await page.click(300, 200);
    const a = await status(page);
    await sleep(300);
    const b = await status(page);
    check(!b.paused && !b.pauseCard && b.frame > a.frame, 'the game did not go on once turned');
  });
}

test('an upright desktop window is not asked to turn', async (t) => {
  const page = await t.open('?seed=1&no-sw', { viewport: { width: 480, height: 800 } });
  check(!(await turnCardUp(page)), 'turn card up on a desktop');
  check(!(await status(page)).paused, 'the game waits on a desktop');
});
