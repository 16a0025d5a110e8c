// Figures of the browser game, on builds made beforehand (scripts/web.sh
// --build and the release preset):
//   - the simulation in WebAssembly (the harness under node) against the
//     native harness, like for like: both keep their save in a temporary
//     directory of their own on a memory file system (TMPDIR on /dev/shm),
//     so that neither waits on the disk;
//   - frames presented a second while hunting (?seed=1&autoplay&no-ads) in
//     headless chromium at 844x390, the CPU throttled 4 times as a
//     mid-range phone, at pixel ratios 3, 2 and 1;
//   - the time from opening the page to its first frame with pictures,
//     from a local server, throttled alike.
// Runs are interleaved and repeated, so that a busy machine weighs on every
// variant alike; medians are printed with the load average.
// Usage: node bench/web/measure.mjs [SITE_DIR] [NATIVE] [WASM_HARNESS]
//   ROUNDS=N (default 3) sets the repeats. Needs `npm ci` in tests/web.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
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
const tn = [], tw = [];
let sameOutput = true;
for (let i = 0; i < rounds; i++) {
  const n = timeRun(native, simArgs);
  const w = timeRun('node', [wasmHarness, ...simArgs]);
  tn.push(n.s);
  tw.push(w.s);
  sameOutput &&= n.out === w.out;
}
console.log(`simulation, 100 autoplayed levels, saves in a temporary directory on ` +
  `${tmpRoot || '/tmp'} for both: native ${median(tn).toFixed(2)} s [${list(tn, 2)}], ` +
  `WebAssembly under node ${median(tw).toFixed(2)} s [${list(tw, 2)}]`);
console.log(`  WebAssembly / native: ${(median(tw) / median(tn)).toFixed(2)} (medians), ` +
  `${(Math.min(...tw) / Math.min(...tn)).toFixed(2)} (best runs); ` +
  `${sameOutput ? 'the same output' : 'OUTPUT DIFFERS'}`);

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
