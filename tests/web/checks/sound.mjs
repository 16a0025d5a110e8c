// Sound: nothing before the first tap, then every sound the game asks for,
// the first tap's own included (an engine may still be starting its audio
// when the game asks for it).
import { check, cssPoint, START, test, waitRoom } from '../suite.mjs';

const counts = (page) => page.eval(() => ({ audio: window.eightGrounds.audio,
  asked: window.eightGrounds.soundsAsked, played: window.eightGrounds.soundsPlayed }));
const allPlayed = async (page, least) => {
  await page.waitFor((n) => window.eightGrounds.soundsAsked >= n &&
    window.eightGrounds.soundsPlayed === window.eightGrounds.soundsAsked, least, 5000).catch(() => {});
  const c = await counts(page);
  check(c.asked >= least && c.played === c.asked,
    `${c.played} of ${c.asked} sounds played (audio ${c.audio}), at least ${least} asked for`);
};

test('sound from the first tap on', async (t) => {
  const page = await t.open('?seed=1&no-sw');
  await waitRoom(page, 'room_menu');
  const before = await counts(page);
  check(before.audio === 'locked' && before.played === 0, `sound before any tap: ${JSON.stringify(before)}`);
  await page.click(...cssPoint(page.viewport, START));
  await waitRoom(page, 'room_levelselect');
  await page.waitFor(() => window.eightGrounds.audio === 'running', null, 10000)
    .catch(async () => check(false, `the audio is ${(await counts(page)).audio} after a tap`));
  await allPlayed(page, 1);
  // Back to the menu and start again: both are heard.
  await page.key('Escape');
  await waitRoom(page, 'room_menu');
  await page.click(...cssPoint(page.viewport, START));
  await waitRoom(page, 'room_levelselect');
  await allPlayed(page, 2);
});
