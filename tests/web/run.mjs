// The browser game in real browsers: every check under checks/ runs in
// Debian's chromium, Firefox (Gecko) and WebKitGTK, one engine after the
// other. Usage: node run.mjs SITE_DIR [NATIVE_BINARY]
// EG_WEB_ENGINES=chromium,firefox picks engines, EG_WEB_ONLY=TEXT the checks
// whose name holds TEXT. Prints a line per check and engine, then
// "N passed, N failed, N skipped" over all engines; exits non-zero when any
// check failed. A check an engine cannot run is skipped with its reason.
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { serve, Skip, tests, waitFrames } from './suite.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.argv[2] || path.join(root, 'build/web/site'));
const native = path.resolve(process.argv[3] || path.join(root, 'build/release/eightgrounds'));
const engineNames = (process.env.EG_WEB_ENGINES || 'chromium,firefox,webkit').split(',').filter(Boolean);
const only = process.env.EG_WEB_ONLY || '';
const CHECK_TIMEOUT_MS = 150000;

for (const f of readdirSync(path.join(here, 'checks')).filter((n) => n.endsWith('.mjs')).sort()) {
  await import(pathToFileURL(path.join(here, 'checks', f)).href);
}
const chosen = tests.filter((t) => t.name.includes(only));

const withTimeout = (promise, ms, what) => {
  let timer;
  return Promise.race([promise, new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} timed out after ${ms} ms`)), ms);
  })]).finally(() => clearTimeout(timer));
};

const server = await serve(site);
const totals = { passed: 0, failed: 0, skipped: 0 };
const perEngine = [];
for (const name of engineNames) {
  const counts = { passed: 0, failed: 0, skipped: 0 };
  const started = Date.now();
  let engine = null, launchError = null;
  try {
    const { launch } = await import(`./engines/${name}.mjs`);
    engine = await withTimeout(launch(), 60000, `starting ${name}`);
  } catch (e) {
    launchError = e;
  }
  for (const t of chosen) {
    const t0 = Date.now();
    const pages = [], servers = [];
    const ctx = {
      engine: name,
      root,
      native,
      site,
      async open(query, o = {}) {
        const options = { viewport: { width: 1136, height: 640 }, scale: 1, frames: 3, ...o };
        const base = o.base || server.base;
        const track = (page) => {
          pages.push(page);
          page.base = base;
          const newTab = page.newTab;
          page.newTab = async (u) => track(await newTab(u));
          return page;
        };
        const page = track(await engine.open(base + query, options));
        if (options.frames > 0) await waitFrames(page, options.frames);
        return page;
      },
      async serve(files) {
        const s = await serve(site, files);
        servers.push(s);
        return s;
      },
    };
    const line = `${name.padEnd(8)} ${t.name}`;
    try {
      if (launchError) throw new Error(`${name} did not start: ${launchError.message}`);
      await withTimeout(t.fn(ctx), CHECK_TIMEOUT_MS, 'the check');
      counts.passed++;
      console.log(`ok   ${line} (${Date.now() - t0} ms)`);
    } catch (e) {
      if (e instanceof Skip) {
        counts.skipped++;
        console.log(`skip ${line}: ${e.message}`);
      } else {
        counts.failed++;
        console.log(`FAIL ${line}: ${String(e.message).split('\n')[0]}`);
      }
    }
    for (const p of pages) await p.close().catch(() => {});
    for (const s of servers) await s.stop().catch(() => {});
  }
  if (engine) await engine.close().catch((e) => console.log(`${name}: closing: ${e.message}`));
  perEngine.push(`${name} ${engine ? engine.version : '(not started)'}: ${counts.passed} ok, ` +
    `${counts.failed} failing, ${counts.skipped} not run, ${((Date.now() - started) / 1000).toFixed(0)} s`);
  for (const k of Object.keys(totals)) totals[k] += counts[k];
}
await server.stop().catch(() => {});
for (const l of perEngine) console.log(l);
console.log(`${totals.passed} passed, ${totals.failed} failed, ${totals.skipped} skipped`);
process.exit(totals.failed ? 1 : 0);
