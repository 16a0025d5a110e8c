// Figures of the browser game: module size, time to the first frame, frames
// presented per second in headless chromium, and the simulation's cost in
// WebAssembly (node) against native.
// Usage: node bench/web/measure.mjs [SITE_DIR] [NATIVE] [WASM_HARNESS]
// (needs `npm ci` in tests/web for playwright-core)
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { gzipSync, brotliCompressSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { chromium } = await import(path.join(root, 'tests/web/node_modules/playwright-core/index.mjs'));
const site = path.resolve(process.argv[2] || path.join(root, 'build/web/site'));
const native = process.argv[3] || path.join(root, 'build/release/eightgrounds');
const wasmHarness = process.argv[4] || path.join(root, 'build/web/eightgrounds.js');

const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
const wasm = readFileSync(path.join(site, 'eightgrounds_web.wasm'));
const glue = readFileSync(path.join(site, 'eightgrounds_web.js'));
console.log(`module: wasm ${kb(wasm.length)} (gzip ${kb(gzipSync(wasm, { level: 9 }).length)}, ` +
  `brotli ${kb(brotliCompressSync(wasm).length)}); loader ${kb(glue.length)} ` +
  `(gzip ${kb(gzipSync(glue, { level: 9 }).length)})`);

const port = 20000 + (process.pid % 2000);
const base = `http://127.0.0.1:${port}/`;
const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', site,
  String(port)], { stdio: 'ignore' });
await new Promise((r) => setTimeout(r, 700));
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });

const firsts = [];
for (let i = 0; i < 5; i++) {
  const context = await browser.newContext({ viewport: { width: 1136, height: 640 } });
  const page = await context.newPage();
  await page.goto(`${base}?seed=1&no-sw`);
  await page.waitForFunction(() => window.eightGrounds && window.eightGrounds.firstPicturesMs !== null);
  firsts.push(await page.evaluate(() => [window.eightGrounds.firstFrameMs,
    window.eightGrounds.firstPicturesMs]));
  await context.close();
}
const median = (i) => firsts.map((f) => f[i]).sort((a, b) => a - b)[2].toFixed(0);
console.log(`after opening the page: first frame ${median(0)} ms, first with its pictures (the ` +
  `menu) ${median(1)} ms (medians of 5)`);

for (const [label, viewport, dpr] of [['1136x640 at 1x', { width: 1136, height: 640 }, 1],
  ['844x390 phone at 3x', { width: 844, height: 390 }, 3]]) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: dpr });
  const page = await context.newPage();
  await page.goto(`${base}?seed=1&no-ads&autoplay&no-sw`);
  await page.waitForFunction(() => window.eightGrounds.status().room === 'room_level1' &&
    window.eightGrounds.status().frame > 150, null, { timeout: 60000, polling: 200 });
  const a = await page.evaluate(() => [performance.now(), window.eightGrounds.presented,
    window.eightGrounds.animationFrames, window.eightGrounds.status().frame]);
  await page.waitForTimeout(4000);
  const b = await page.evaluate(() => [performance.now(), window.eightGrounds.presented,
    window.eightGrounds.animationFrames, window.eightGrounds.status().frame]);
  const s = (b[0] - a[0]) / 1000;
  console.log(`hunting, ${label}: ${((b[1] - a[1]) / s).toFixed(1)} frames presented a second ` +
    `(${((b[2] - a[2]) / s).toFixed(1)} animation frames, ${((b[3] - a[3]) / s).toFixed(1)} simulation frames)`);
  await context.close();
}
await browser.close();
server.kill();

const time = (cmd, args) => {
  const t = process.hrtime.bigint();
  execFileSync(cmd, args);
  return Number(process.hrtime.bigint() - t) / 1e9;
};
const args = ['--headless', '--autoplay', '--seed', '1', '--levels', '100'];
const best = (cmd, a) => Math.min(time(cmd, a), time(cmd, a), time(cmd, a));
const tn = best(native, args);
const tw = best('node', [wasmHarness, ...args]);
console.log(`simulation, 100 autoplayed levels: native ${tn.toFixed(2)} s, WebAssembly under node ` +
  `${tw.toFixed(2)} s: ${(tw / tn).toFixed(2)} times the native cost`);
