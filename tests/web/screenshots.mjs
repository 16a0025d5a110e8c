// Pictures of the browser game for docs/: a phone held sideways (in a
// level), a tablet (the ground selection) and a phone held upright.
// Usage: node screenshots.mjs SITE_DIR OUT_DIR
import { spawn } from 'node:child_process';
import path from 'node:path';
import { chromium } from 'playwright-core';

const [site, out] = process.argv.slice(2).map((p) => path.resolve(p));
const port = 19000 + (process.pid % 2000);
const base = `http://127.0.0.1:${port}/`;
const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', site,
  String(port)], { stdio: 'ignore' });
await new Promise((r) => setTimeout(r, 700));
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const phone = { isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const shots = [
  ['web-phone.png', { viewport: { width: 844, height: 390 }, ...phone }, '?seed=3&autoplay&speed=1&no-sw',
    () => window.eightGrounds.status().room === 'room_level1' && window.eightGrounds.status().frame > 420],
  ['web-tablet.png', { viewport: { width: 1024, height: 768 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 },
    '?seed=1&no-sw', () => window.eightGrounds.status().room === 'room_menu' && window.eightGrounds.presented > 20],
  ['web-upright.png', { viewport: { width: 390, height: 844 }, ...phone }, '?seed=1&no-sw',
    () => window.eightGrounds.presented > 0],
];
for (const [name, options, query, ready] of shots) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  await page.goto(base + query);
  await page.waitForFunction(ready, null, { timeout: 120000, polling: 100 });
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(out, name), scale: 'css' });
  await context.close();
  console.log(name);
}
await browser.close();
server.kill();
