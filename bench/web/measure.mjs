// Figures of the browser game, on builds made beforehand (scripts/web.sh
// --build and the release preset):
//   - the simulation in WebAssembly (the harness in a page of chromium and
//     of firefox, and under node) against the native harness, like for
//     like: every side keeps its save in memory, so that none waits on the
//     disk;
//   - frames presented a second while hunting (?seed=1&autoplay&no-ads) in
//     headless chromium at 844x390, the CPU throttled 4 times as a
//     mid-range phone, at pixel ratios 3, 2 and 1;
//   - the time from opening the page to its first frame with pictures,
//     from a local server, throttled alike.
// Runs are interleaved and repeated, so that a busy machine weighs on every
// variant alike; medians are printed with the load average.
// Usage: node bench/web/measure.mjs [SITE_DIR] [NATIVE] [WASM_HARNESS]
//   ROUNDS=N (default 3) sets the repeats; ONLY=sim stops after the
//   simulation. Needs `npm ci` in tests/web.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { loadavg } from 'node:os';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.argv[2] || path.join(root, 'build/web/site'));
const native = process.argv[3] || path.join(root, 'build/release/eightgrounds');
const wasmHarness = process.argv[4] || path.join(root, 'build/web/eightgrounds.js');
const rounds = Math.max(1, Number(process.env.ROUNDS) || 3);
for (const f of [path.join(site, 'index.html'), native, wasmHarness]) {
  if (!existsSync(f)) {
    console.error(`measure.mjs: ${f} is missing: build first (scripts/web.sh --build; ` +
      'cmake --build --preset release)');
    process.exit(2);
  }
}
const { chromium } = await import(path.join(root, 'tests/web/node_modules/playwright-core/index.mjs'));

const median = (a) => {
  const s = [...a].sort((x, y) => x - y);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');
const list = (a, digits = 1) => a.map((x) => x.toFixed(digits)).join(' ');
console.log(`browser figures: ${rounds} rounds, load average at the start ${load()} ` +
  `(1, 5, 15 min)`);

const wasm = readFileSync(path.join(site, 'eightgrounds_web.wasm'));
console.log(`module: ${(wasm.length / 1024).toFixed(0)} KB of WebAssembly ` +
  `(${(gzipSync(wasm, { level: 9 }).length / 1024).toFixed(0)} KB gzipped)`);

// ---- the simulation, like for like
//
// The same harness, arguments and saves on every side, and the same output
// checked. Native and node keep their save in a temporary directory of their
// own under TMPDIR on /dev/shm; a page keeps it in the module's memory file
// system. None flushes to a disk. The browsers are the figure that counts
// (the game runs there); node is shown beside them as the harness the tests
// use. A page's time runs from its first script to the harness's exit, the
// module's download and compiling included; every round loads the module
// afresh (no cache), as a first visit does.

const tmpRoot = existsSync('/dev/shm') ? '/dev/shm' : undefined;
const simArgs = ['--headless', '--autoplay', '--seed', '1', '--levels', '100'];
const timeRun = (cmd, args) => {
  const tmp = mkdtempSync(path.join(tmpRoot || '/tmp', 'eg-bench-'));
  const t = process.hrtime.bigint();
  const r = spawnSync(cmd, args, { env: { ...process.env, TMPDIR: tmp }, stdio: ['ignore', 'pipe', 'pipe'] });
  const s = Number(process.hrtime.bigint() - t) / 1e9;
  rmSync(tmp, { recursive: true, force: true });
  if (r.status !== 0) throw new Error(`${cmd} ${args.join(' ')} failed: ${r.stderr}`);
  return { s, out: r.stdout.toString() };
};

const pageHarness = path.join(path.dirname(wasmHarness), 'eightgrounds_page.js');
const simFiles = {
  '/sim.html': [path.join(root, 'bench/web/sim.html'), 'text/html'],
  '/eightgrounds_page.js': [pageHarness, 'text/javascript'],
  '/eightgrounds_page.wasm': [pageHarness.replace(/\.js$/, '.wasm'), 'application/wasm'],
};
const simServer = createServer((req, res) => {
  const f = simFiles[new URL(req.url, 'http://x').pathname];
  if (!f) { res.writeHead(404).end(); return; }
  res.writeHead(200, { 'Content-Type': f[1], 'Cache-Control': 'no-store' }).end(readFileSync(f[0]));
});
await new Promise((r) => simServer.listen(0, '127.0.0.1', r));
const simUrl = `http://127.0.0.1:${simServer.address().port}/sim.html?args=${encodeURIComponent(simArgs.join(' '))}`;

// A fresh page per round; the harness leaves { code, ms, out, err }.
const done = () => window.simResult;
const runInPage = async (page, wait) => {
  await page.goto(simUrl);
  await wait(page);
  const r = await page.evaluate(done);
  await page.close();
  if (r.code !== 0) throw new Error(`the harness in a page failed (${r.code}): ${r.err}`);
  return { s: r.ms / 1000, ready: r.ready / 1000, out: r.out };
};
const engines = [];
if (existsSync(pageHarness)) {
  const chrome = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  engines.push({ name: `chromium ${chrome.version().split('.')[0]}`, run: async () => runInPage(await chrome.newPage(),
    (p) => p.waitForFunction(done, null, { timeout: 300000, polling: 100 })),
    close: () => chrome.close() });
  try {
    const { default: puppeteer } = await import(path.join(root,
      'tests/web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js'));
    const fox = await puppeteer.launch({ browser: 'firefox', executablePath: process.env.FIREFOX ||
      '/usr/bin/firefox-esr', headless: true });
    engines.push({ name: `firefox ${(await fox.version()).replace(/^firefox\//, '').split('.')[0]}`,
      run: async () => runInPage(await fox.newPage(),
        (p) => p.waitForFunction(done, { timeout: 300000, polling: 100 })), close: () => fox.close() });
  } catch (e) {
    console.log(`  (firefox not run: ${String(e.message).split('\n')[0]})`);
  }
} else {
  console.log(`  (no ${pageHarness}: the browsers are left out; build the web preset again)`);
}
const sides = [{ name: 'native', run: () => timeRun(native, simArgs) }, ...engines,
  { name: `node ${process.versions.node.split('.')[0]}`, run: () => timeRun('node', [wasmHarness, ...simArgs]) }];
const times = sides.map(() => []);
const readies = sides.map(() => []);
let sameOutput = true;
for (let i = 0; i < rounds; i++) {
  let first = null;
  for (const [k, side] of sides.entries()) {
    const r = await side.run();
    times[k].push(r.s);
    if (r.ready !== undefined) readies[k].push(r.ready);
    first ??= r.out;
    sameOutput &&= r.out === first;
  }
}
for (const e of engines) await e.close();
simServer.close();
console.log(`simulation, 100 autoplayed levels, every save in memory (native and node: TMPDIR on ` +
  `${tmpRoot || '/tmp'}; pages: the module's file system), median [each round]:`);
const width = Math.max(...sides.map((s) => s.name.length));
for (const [k, side] of sides.entries()) {
  const ratio = k === 0 ? '' : `  WebAssembly / native ${(median(times[k]) / median(times[0])).toFixed(2)} ` +
    `(best runs ${(Math.min(...times[k]) / Math.min(...times[0])).toFixed(2)})`;
  const ready = readies[k].length ? `; ready to run after ${(median(readies[k]) * 1000).toFixed(0)} ms` : '';
  console.log(`  ${side.name.padEnd(width)} ${median(times[k]).toFixed(2)} s [${list(times[k], 2)}]${ratio}${ready}`);
}
console.log(`  ${sameOutput ? 'the same output on every side' : 'OUTPUT DIFFERS'}; load average now ${load()}`);
if (process.env.ONLY === 'sim') process.exit(sameOutput ? 0 : 1);

// ---- the page, throttled as a phone

const port = 20000 + (process.pid % 2000);
const base = `http://127.0.0.1:${port}/`;
const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', site,
  String(port)], { stdio: 'ignore' });
await new Promise((r) => setTimeout(r, 700));
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const THROTTLE = 4;

async function openPage(query, dpr) {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 },
    deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: THROTTLE });
  await page.goto(`${base}${query}`);
  return { context, page };
}

const firsts = [];
const fps = new Map([[3, []], [2, []], [1, []]]);
for (let i = 0; i < rounds; i++) {
  {
    const { context, page } = await openPage('?seed=1&no-sw', 3);
    await page.waitForFunction(() => window.eightGrounds && window.eightGrounds.firstPicturesMs !== null,
      null, { timeout: 60000 });
    firsts.push(await page.evaluate(() => window.eightGrounds.firstPicturesMs));
    await context.close();
  }
  for (const dpr of fps.keys()) {
    const { context, page } = await openPage('?seed=1&autoplay&no-ads&no-sw', dpr);
    await page.waitForFunction(() => window.eightGrounds && window.eightGrounds.status().room ===
      'room_level1' && window.eightGrounds.status().frame > 120, null, { timeout: 120000, polling: 200 });
    const at = () => page.evaluate(() => [performance.now(), window.eightGrounds.presented]);
    const a = await at();
    await page.waitForTimeout(4000);
    const b = await at();
    fps.get(dpr).push((b[1] - a[1]) / ((b[0] - a[0]) / 1000));
    await context.close();
  }
}
await browser.close();
server.kill();

console.log(`hunting at 844x390, CPU throttled ${THROTTLE}x, frames presented a second ` +
  '(median [each round]):');
for (const [dpr, f] of fps) console.log(`  pixel ratio ${dpr}: ${median(f).toFixed(1)} [${list(f)}]`);
console.log(`first frame with its pictures (the menu), throttled ${THROTTLE}x at pixel ratio 3: ` +
  `${median(firsts).toFixed(0)} ms [${list(firsts, 0)}]`);
console.log(`load average at the end ${load()}`);
