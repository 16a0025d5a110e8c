// Debian's chromium, headless, through playwright-core.
import { readFileSync } from 'node:fs';
import { chromium } from 'playwright-core';

export async function launch() {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=user-gesture-required', '--disable-background-networking',
      '--disable-component-update', '--no-first-run'],
  });
  return {
    name: 'chromium',
    version: browser.version(),
    async open(url, o) {
      const viewport = o.viewport;
      const phone = o.touch ? { isMobile: true, hasTouch: true } : {};
      // Left alone, the screen is the size of the page: a desktop's is larger.
      const screen = o.screen || (o.touch ? undefined : { width: 1920, height: 1080 });
      const context = await browser.newContext({ viewport, deviceScaleFactor: o.scale, ...phone,
        ...(screen ? { screen } : {}) });
      return tab(context, url, viewport);
    },
    close: () => browser.close(),
  };
}

// A tab of a browser context; the context closes with its last tab.
async function tab(context, url, viewport) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  const self = {
    errors: async () => errors.slice(),
    viewport,
    newTab: (u) => tab(context, u, viewport),
    async resize(width, height) {
      self.viewport = { width, height };
      await page.setViewportSize(self.viewport);
    },
    goto: (u) => page.goto(u),
    reload: () => page.reload(),
    eval: (fn, arg) => page.evaluate(fn, arg),
    waitFor: (fn, arg, timeout) => page.waitForFunction(fn, arg, { timeout, polling: 50 }),
    click: (x, y) => page.mouse.click(x, y),
    tap: (x, y) => page.touchscreen.tap(x, y),
    key: (k) => page.keyboard.press(k),
    screenshot: () => page.screenshot(),
    async download(action) {
      const [d] = await Promise.all([page.waitForEvent('download'), action()]);
      return { name: d.suggestedFilename(), text: readFileSync(await d.path(), 'utf8') };
    },
    async close() {
      if (!page.isClosed()) await page.close();
      if (context.pages().length === 0) await context.close();
    },
  };
  return self;
}
