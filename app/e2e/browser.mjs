// The page in a real browser, driven for e2e_test.py and the click benchmark: Debian's Chromium
// through the DevTools protocol, or Firefox ESR through WebDriver BiDi, both with puppeteer-core
// (npm ci in this folder); or WebKitGTK's MiniBrowser (webkit.mjs). Reads one command a line on stdin as JSON, {"do": NAME, ...}, and
// answers each with one line of JSON on stdout: {"ok": VALUE} or {"error": MESSAGE}. Errors of
// the page's own script are written to stderr, and the exit status on "close" is 1 if there
// were any.
//
// Usage: node browser.mjs chromium|firefox|webkit PAGE.html

import puppeteer from 'puppeteer-core';
import { createInterface } from 'node:readline';
import { pathToFileURL } from 'node:url';
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';

import { decodePng } from './png.mjs';
import { watchPresses } from './press_timings.mjs';

const [browserName, pagePath] = process.argv.slice(2);
if (!['chromium', 'firefox', 'webkit'].includes(browserName) || !pagePath) {
  process.stderr.write('usage: node browser.mjs chromium|firefox|webkit PAGE.html\n');
  process.exit(2);
}

// Chromium, as root in a container, without a sandbox; and without the background services
// that would reach for the network.
const launchOptions = browserName === 'firefox'
  ? { browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true }
  : {
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--hide-scrollbars'],
    };

const webkit = browserName === 'webkit' ? await (await import('./webkit.mjs')).start(pagePath)
  : null;
const browser = webkit ? null : await puppeteer.launch(launchOptions);
let page = null;
let pageErrors = 0;

// The key that the browser reports for a key the scenario names as X11 names it: its
// KeyboardEvent.code, and the character it types where that is not what a US layout gives.
const Keys = {
  Tab: { code: 'Tab' },
  Return: { code: 'Enter' },
  KP_Enter: { code: 'NumpadEnter' },
  KP_3: { code: 'Numpad3' },
  // The keypad's 3 with Num Lock off.
  KP_Next: { code: 'Numpad3', key: 'PageDown' },
  // The number row's first key on an AZERTY layout.
  ampersand: { code: 'Digit1', key: '&' },
};

function keyOf(name) {
  if (Keys[name])
    return Keys[name];
  if (/^[0-9]$/.test(name))
    return { code: 'Digit' + name };
  throw new Error(`no key named ${name}`);
}

// A phone's screen as Chromium emulates it: touch alone, the primary pointer coarse.
const Phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Opens the page at the size given, or on a phone; as a browser that lacks WebAssembly SIMD,
// WebAssembly or scripts where one of those is false.
async function open({ width, height, phone = false, simd = true, wasm = true, script = true }) {
  page = await browser.newPage();
  if (!simd)
    await page.evaluateOnNewDocument(() => { WebAssembly.validate = () => false; });
  if (!wasm)
    await page.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
  if (!script)
    await page.setJavaScriptEnabled(false);
  page.on('pageerror', (error) => {
    pageErrors++;
    process.stderr.write(`page error: ${error.message}\n`);
  });
  page.on('console', (message) => process.stderr.write(`console: ${message.text()}\n`));
  await page.setViewport(phone ? Phone : { width, height });
  await page.goto(pathToFileURL(pagePath).href);
  if (simd && wasm && script)
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  return true;
}

async function key(name, shift) {
  const { code, key } = keyOf(name);
  if (shift)
    await page.keyboard.down('Shift');
  if (key && browserName === 'chromium') {
    // A key whose character is not the US layout's: sent as the keyboard would send it.
    const session = await page.createCDPSession();
    for (const type of ['rawKeyDown', 'keyUp'])
      await session.send('Input.dispatchKeyEvent', { type, code, key });
    await session.detach();
  } else if (code === 'NumpadEnter' && browserName === 'firefox') {
    // WebDriver's code point for the keypad's Enter, which puppeteer has no name for.
    await page.keyboard.press('\uE007');
  } else {
    await page.keyboard.press(code);
  }
  if (shift)
    await page.keyboard.up('Shift');
  return true;
}

// The axe-core accessibility checks on the page as it is: each rule it breaks, by its id, with
// the number of elements that break it.
async function axe() {
  const source = readFileSync(createRequire(import.meta.url).resolve('axe-core'), 'utf8');
  await page.evaluate(source);
  return page.evaluate(async () => {
    const results = await window.axe.run(document);
    return results.violations.map((v) => ({ id: v.id, nodes: v.nodes.length }));
  });
}

// The colours of the device pixels of a box given in CSS pixels, whose edges must fall on device
// pixels: { width, height, pixels } in device pixels. (Chromium draws a clipped screenshot with
// the page moved by the clip's corner: a picture scaled by the browser could then show another
// pixel on a device pixel that two of its pixels halve. The page's map never is, at a scale
// that is not whole.)
async function devicePixels({ x, y, width, height }) {
  return decodePng(Buffer.from(await page.screenshot({ clip: { x, y, width, height },
    captureBeyondViewport: false, optimizeForSpeed: browserName === 'chromium' })));
}

// Touches given as steps of the fingers on the screen, each a list of [id, x, y]: a finger
// that is new in a step touches down, one that is gone lifts.
async function touches({ steps }) {
  const session = await page.createCDPSession();
  let down = new Set();
  for (const step of steps) {
    const ids = new Set(step.map(([id]) => id));
    const touchPoints = step.map(([id, x, y]) => ({ id, x, y }));
    const type = [...ids].some((id) => !down.has(id)) ? 'touchStart'
      : [...down].some((id) => !ids.has(id)) ? 'touchEnd' : 'touchMove';
    await session.send('Input.dispatchTouchEvent', { type, touchPoints });
    down = ids;
  }
  if (down.size)
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await session.detach();
  return true;
}

// A pinch out by two fingers that start 30 pixels apart around (x, y), on one button if it is
// there, and move apart by 300; the page's zoom after it. (DevTools' own pinch gesture starts
// its fingers too far apart to start on one button.)
async function pinch({ x, y }) {
  const session = await page.createCDPSession();
  for (let step = 0; step <= 10; step++) {
    const spread = 15 + 15 * step;
    await session.send('Input.dispatchTouchEvent', {
      type: step === 0 ? 'touchStart' : 'touchMove',
      touchPoints: [{ id: 1, x: x - spread, y }, { id: 2, x: x + spread, y }],
    });
    await new Promise((resolve) => setTimeout(resolve, 16));
  }
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await session.detach();
  // The zoom, once the gesture's last frame is drawn.
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(
    () => requestAnimationFrame(() => resolve(window.visualViewport.scale)))));
}

const Commands = {
  open,
  // What the page shows as text, and how many buttons it has.
  text: () => page.evaluate(() => ({
    text: document.body.innerText.trim(),
    buttons: document.querySelectorAll('button').length,
  })),
  // The drawing area's size in map pixels: CSS pixels.
  size: () => page.evaluate(() => {
    const box = document.getElementById('area').getBoundingClientRect();
    return [Math.round(box.width), Math.round(box.height)];
  }),
  caption: () => page.title(),
  pixel: async ({ x, y }) => (await devicePixels({ x, y, width: 1, height: 1 })).pixels[0],
  device_pixels: devicePixels,
  // The display's scale: device pixels a CSS pixel.
  scale: async ({ factor }) => {
    const { width, height } = page.viewport();
    await page.setViewport({ width, height, deviceScaleFactor: factor });
    // An emulated scale sends no event, as a zoom or another screen's scale would.
    await page.evaluate(() => window.dispatchEvent(new Event('resize')));
    await page.waitForFunction((f) => document.documentElement.dataset.scale === String(f), {},
      factor);
    return page.evaluate(() => window.devicePixelRatio);
  },
  press: async ({ x, y, button }) => {
    await page.mouse.click(x, y, { button });
    return true;
  },
  double_click: async ({ x, y }) => {
    await page.mouse.click(x, y, { count: 2, delay: 20 });
    return true;
  },
  key: ({ name, shift }) => key(name, shift),
  tap: async ({ x, y }) => {
    await page.touchscreen.tap(x, y);
    return true;
  },
  touches,
  pinch,
  // The on-screen digits as shown (visible or not, which one is pressed) and the notice.
  digits: () => page.evaluate(() => {
    const notice = document.getElementById('notice');
    return {
      digits: [...document.querySelectorAll('#digits button')].map((b) => {
        const box = b.getBoundingClientRect();
        return { name: b.textContent, pressed: b.getAttribute('aria-pressed') === 'true',
                 shown: box.width > 0, x: box.x + box.width / 2, y: box.y + box.height / 2 };
      }),
      notice: notice.hidden ? null : notice.textContent,
      focused: document.activeElement.textContent,
    };
  }),
  axe,
  errors: () => pageErrors,
  hold: async ({ x, y, button }) => {
    await page.mouse.move(x, y);
    await page.mouse.down({ button });
    return true;
  },
  move: async ({ x, y }) => {
    await page.mouse.move(x, y);
    return true;
  },
  down: async ({ button }) => {
    await page.mouse.down({ button });
    return true;
  },
  up: async ({ button }) => {
    await page.mouse.up({ button });
    return true;
  },
  // Another tab over the page, then the page again.
  hide_and_show: async () => {
    const other = await browser.newPage();
    await other.bringToFront();
    await page.bringToFront();
    await other.close();
    return true;
  },
  resize: async ({ width, height }) => {
    await page.setViewport({ width, height });
    await page.waitForFunction((w, h) => {
      const area = document.getElementById('area');
      return area.width === w && area.height === h;
    }, {}, width, height);
    return true;
  },
  // The canvas's pixels in a box, as "RRGGBB" strings row by row.
  canvas_pixels: ({ x, y, width, height }) => page.evaluate((x, y, width, height) => {
    const data = document.getElementById('area').getContext('2d')
      .getImageData(x, y, width, height).data;
    const pixels = [];
    for (let i = 0; i < data.length; i += 4)
      pixels.push([0, 1, 2].map((c) => data[i + c].toString(16).padStart(2, '0')).join('')
        .toUpperCase());
    return pixels;
  }, x, y, width, height),
  // The canvas's pixels, as bytes R, G, B, A row by row, in base64.
  canvas: () => page.evaluate(() => {
    const area = document.getElementById('area');
    const data = area.getContext('2d').getImageData(0, 0, area.width, area.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000)
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  }),
  // What screen readers are given: the image's name and description, the live region's text,
  // the buttons' names.
  spoken: () => page.evaluate(() => ({
    image: document.getElementById('area').getAttribute('aria-label'),
    description: document.getElementById('description').textContent,
    announcement: document.getElementById('announcer').textContent.trim(),
    buttons: [...document.querySelectorAll('button')].map((b) => b.getAttribute('aria-label')),
    focused: document.activeElement.textContent,
  })),
  // The browser's own accessibility tree, as screen readers get it: role, name and description
  // of each node that has a name.
  accessibility: async () => {
    const nodes = [];
    const walk = (node) => {
      if (node.name)
        nodes.push({ role: node.role, name: node.name, description: node.description || '' });
      (node.children || []).forEach(walk);
    };
    walk(await page.accessibility.snapshot({ interestingOnly: false }));
    return nodes;
  },
  // The times of the last press on the drawing area (press_timings.mjs), once watched.
  watchPresses: () => page.evaluate(watchPresses),
  timings: () => page.evaluate(() => window.pressTimings),
  screenshot: async ({ path }) => {
    await page.screenshot({ path });
    return true;
  },
  version: () => browser.version(),
};

const commands = webkit ? webkit.Commands : Commands;
const closeBrowser = () => (webkit ? webkit.close() : browser.close());
const lines = createInterface({ input: process.stdin });
for await (const line of lines) {
  const command = JSON.parse(line);
  if (command.do === 'close') {
    await closeBrowser();
    process.stdout.write(JSON.stringify({ ok: pageErrors }) + '\n');
    process.exit(pageErrors ? 1 : 0);
  }
  try {
    const value = await commands[command.do](command);
    process.stdout.write(JSON.stringify({ ok: value }) + '\n');
  } catch (error) {
    process.stdout.write(JSON.stringify({ error: String(error.message || error) }) + '\n');
  }
}
await closeBrowser();
