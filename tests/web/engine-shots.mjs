// The menu and a hunt as each engine draws them, side by side in one
// picture for docs/ (a row per engine). Run inside tests/web/engine-env.sh:
//   tests/web/engine-env.sh node tests/web/engine-shots.mjs SITE_DIR docs/web-engines.png
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve, waitFrames } from './suite.mjs';

const [site, out] = process.argv.slice(2).map((p) => path.resolve(p));
const work = mkdtempSync(path.join(os.tmpdir(), 'eg-shots-'));
const server = await serve(site);
const options = { viewport: { width: 1136, height: 640 }, scale: 1 };
const shots = [
  ['menu', '?seed=1&no-sw', () => window.eightGrounds.status().room === 'room_menu' &&
    window.eightGrounds.presented > 20],
  ['hunt', '?seed=3&autoplay&speed=1&no-sw', () => window.eightGrounds.status().room === 'room_level1' &&
    window.eightGrounds.status().frame > 420],
];
const tiles = [];
for (const name of ['chromium', 'firefox', 'webkit']) {
  const { launch } = await import(`./engines/${name}.mjs`);
  const engine = await launch();
  for (const [what, query, ready] of shots) {
    const page = await engine.open(server.base + query, options);
    await waitFrames(page, 1);
    await page.waitFor(ready, null, 120000);
    await new Promise((r) => setTimeout(r, 300));
    const file = path.join(work, `${name}-${what}.png`);
    writeFileSync(file, await page.screenshot());
    await page.close();
    tiles.push(['-label', `${name} ${engine.version}: ${what}`, file]);
    console.log(`${name} ${what}`);
  }
  await engine.close();
}
await server.stop();
execFileSync('montage', [...tiles.flat(), '-tile', '2x', '-geometry', '568x320+6+6', '-pointsize', '16',
  '-background', '#202020', '-fill', '#e0e0e0', out]);
rmSync(work, { recursive: true });
console.log(out);
