// The installed page: it plays with no network once it has loaded.
import { check, test, waitFrames, waitRoom } from '../suite.mjs';

test('the page works offline after its first load', async (t) => {
  // A server of its own, stopped for real (not an engine's offline switch,
  // which not every driver has).
  const server = await t.serve();
  const page = await t.open('?seed=1', { base: server.base });
  await page.eval(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r));
    }
  });
  await server.stop();
  await page.reload();
  await waitFrames(page, 3);
  await waitRoom(page, 'room_menu');
  const missing = await page.eval(() => window.eightGrounds.missingPictures || 0);
  check(missing === 0, `${missing} pictures missing offline`);
});
