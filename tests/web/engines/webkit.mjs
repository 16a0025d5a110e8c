// WebKitGTK (Debian's webkit2gtk-driver): WebKitWebDriver starts its
// MiniBrowser in a real window, so it needs a display (the test script
// starts Xvfb), and is spoken to over W3C WebDriver's HTTP commands, a
// new session (fresh storage) for every page. WebDriver sets the window's
// outer size, so the window is grown until the page is the size asked for.
// It emulates neither a touch screen nor another pixel ratio, reports page
// errors only through a listener put in once the page has loaded, and keeps
// one session at a time: a new page closes the one before.
import { spawn } from 'node:child_process';
import { captureDownload, skip, sleep } from '../suite.mjs';

const KEYS = { Escape: '\uE00C', Enter: '\uE007', Space: ' ' };

export async function launch() {
  if (!process.env.DISPLAY) throw new Error('WebKit needs a display (scripts/test-web.sh starts one)');
  const port = 14000 + (process.pid % 1000) * 2;
  const driver = spawn(process.env.WEBKIT_DRIVER || 'WebKitWebDriver', [`--port=${port}`],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  let driverLog = '';
  driver.stderr.on('data', (d) => { driverLog = (driverLog + d).slice(-2000); });
  const exited = new Promise((r) => driver.once('exit', r));
  const root = `http://127.0.0.1:${port}`;
  async function cmd(method, path, body) {
    const r = await fetch(root + path, {
      method, headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const j = await r.json();
    if (j.value && j.value.error) throw new Error(`WebDriver ${j.value.error}: ${j.value.message}`);
    return j.value;
  }
  for (let i = 0; ; i++) {
    try {
      await cmd('GET', '/status');
      break;
    } catch (e) {
      if (i > 100 || driver.exitCode !== null) throw new Error(`WebKitWebDriver did not start: ${driverLog}`);
      await sleep(50);
    }
  }
  let version = '';
  let current = null;

  async function open(url, o) {
    if (o.touch) skip('WebKitWebDriver emulates no touch screen (taps arrive as mouse taps)');
    if (o.scale && o.scale !== 1) skip('WebKitWebDriver emulates no other pixel ratio');
    if (o.screen) skip('WebKitWebDriver keeps the screen\'s size');
    if (current) await current.close();
    const session = await cmd('POST', '/session', { capabilities: { alwaysMatch: {} } });
    version = session.capabilities.browserVersion;
    const S = `/session/${session.sessionId}`;
    // Closed even when the page fails to come up.
    let closed = false;
    const end = async () => {
      if (closed) return;
      closed = true;
      current = null;
      await cmd('DELETE', S);
    };
    current = { close: end };
    await cmd('POST', `${S}/timeouts`, { script: 60000, pageLoad: 60000 });
    // A function and its argument run in the page; a promise is waited for.
    const evaluate = async (fn, arg) => {
      const r = await cmd('POST', `${S}/execute/async`, {
        script: `const arg = arguments[0], done = arguments[arguments.length - 1];
          Promise.resolve().then(() => (${fn})(arg)).then(
            (v) => done({ v: v === undefined ? null : v }), (e) => done({ e: String(e) }));`,
        args: [arg === undefined ? null : arg],
      });
      if ('e' in r) throw new Error(r.e);
      return r.v;
    };
    let frame = { width: 0, height: 0 };  // the window's own size around the page
    // The page's size once the window has settled (it changes a moment after
    // the command returns, later on a busy machine).
    const settled = async () => {
      let last = null;
      for (let k = 0; k < 40; k++) {
        const now = await evaluate(() => [window.innerWidth, window.innerHeight]);
        if (last && now[0] === last[0] && now[1] === last[1]) return now;
        last = now;
        await sleep(k < 2 ? 50 : 150);
      }
      return last;
    };
    const resize = async (size) => {
      let w = 0, h = 0;
      for (let i = 0; i < 5; i++) {
        await cmd('POST', `${S}/window/rect`, { width: size.width + frame.width, height: size.height + frame.height });
        [w, h] = await settled();
        if (w === size.width && h === size.height) return;
        frame = { width: frame.width + size.width - w, height: frame.height + size.height - h };
      }
      throw new Error(`the page is ${w}x${h}, not ${size.width}x${size.height}`);
    };
    await resize(o.viewport);
    const listen = () => evaluate(() => {
      window.egErrors = [];
      window.addEventListener('error', (e) => window.egErrors.push(e.message));
      window.addEventListener('unhandledrejection', (e) => window.egErrors.push(String(e.reason)));
    });
    const goto = async (u) => {
      await cmd('POST', `${S}/url`, { url: u });
      await listen();
    };
    const pointer = (x, y, type) => cmd('POST', `${S}/actions`, {
      actions: [{ type: 'pointer', id: 'p', parameters: { pointerType: type }, actions: [
        { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 },
        { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 30 }, { type: 'pointerUp', button: 0 }] }],
    });
    await goto(url);
    const self = {
      viewport: o.viewport,
      async resize(width, height) {
        self.viewport = { width, height };
        await resize(self.viewport);
      },
      errors: () => evaluate(() => window.egErrors || []),
      goto,
      async reload() {
        await cmd('POST', `${S}/refresh`, {});
        await listen();
      },
      eval: evaluate,
      async waitFor(fn, arg, timeout = 30000) {
        const end = Date.now() + timeout;
        for (;;) {
          if (await evaluate(fn, arg)) return;
          if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${fn}`);
          await sleep(50);
        }
      },
      click: (x, y) => pointer(x, y, 'mouse'),
      tap: () => skip('WebKitWebDriver emulates no touch screen'),
      newTab: () => skip('one page at a time in WebKit here'),
      key: (k) => cmd('POST', `${S}/actions`, {
        actions: [{ type: 'key', id: 'k', actions: [{ type: 'keyDown', value: KEYS[k] || k },
          { type: 'keyUp', value: KEYS[k] || k }] }],
      }),
      screenshot: async () => Buffer.from(await cmd('GET', `${S}/screenshot`), 'base64'),
      download: (action) => captureDownload(self, action),
      close: end,
    };
    return self;
  }

  return {
    name: 'webkit',
    get version() { return version; },
    open,
    async close() {
      driver.kill();
      await exited;
    },
  };
}
