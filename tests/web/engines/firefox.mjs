// Debian's firefox-esr, headless, through puppeteer-core over WebDriver BiDi.
// Firefox plays sound only through an audio device (the test script starts
// a null sink), and a touch screen is a second Firefox whose preferences
// give it touch points: the driver's touch emulation alone neither gives
// touch points nor makes (pointer: coarse) match.
import puppeteer from 'puppeteer-core';
import { captureDownload, skip } from '../suite.mjs';

const start = (prefs = {}) => puppeteer.launch({
  browser: 'firefox',
  executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
  headless: true,
  extraPrefsFirefox: prefs,
});

export async function launch() {
  const browser = await start();
  let touchBrowser = null;
  return {
    name: 'firefox',
    version: (await browser.version()).replace(/^firefox\//, ''),
    async open(url, o) {
      if (o.screen) skip('Firefox under puppeteer keeps its screen size');
      if (o.touch && !touchBrowser) {
        touchBrowser = await start({ 'dom.maxtouchpoints.testing.value': 5, 'dom.w3c_touch_events.enabled': 1 });
      }
      const context = await (o.touch ? touchBrowser : browser).createBrowserContext();
      return tab(context, url, o);
    },
    async close() {
      await browser.close();
      if (touchBrowser) await touchBrowser.close();
    },
  };
}

// A tab of a browser context; the context closes with its last tab.
async function tab(context, url, o) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const setViewport = (viewport) => page.setViewport({ ...viewport, deviceScaleFactor: o.scale,
    isMobile: !!o.touch, hasTouch: !!o.touch });
  await setViewport(o.viewport);
  await page.goto(url);
  const self = {
    errors: async () => errors.slice(),
    viewport: o.viewport,
    newTab: (u) => tab(context, u, o),
    async resize(width, height) {
      self.viewport = { width, height };
      await setViewport(self.viewport);
    },
    goto: (u) => page.goto(u),
    reload: () => page.reload(),
    eval: (fn, arg) => page.evaluate(fn, arg),
    waitFor: (fn, arg, timeout) => page.waitForFunction(fn, { timeout, polling: 50 }, arg),
    click: (x, y) => page.mouse.click(x, y),
    tap: (x, y) => page.touchscreen.tap(x, y),
    key: (k) => page.keyboard.press(k === 'Space' ? ' ' : k),
    screenshot: async () => Buffer.from(await page.screenshot()),
    download: (action) => captureDownload(self, action),
    async close() {
      if (!page.isClosed()) await page.close();
      if ((await context.pages()).length === 0) await context.close();
    },
  };
  return self;
}
