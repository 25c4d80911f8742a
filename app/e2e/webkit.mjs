// The page in WebKitGTK's MiniBrowser, for browser.mjs: sessions, scripts, screenshots and the
// window's size through WebKitWebDriver (Debian's webkit2gtk-driver), and every key and press
// as real X events through xdotool, on the X server that DISPLAY names. WebKitWebDriver's own
// input falls short: a release of the right or middle button arrives as one of the left, which
// then leaves the button held, and the keypad's Enter arrives as the main one. WebKitGTK has no
// touch events and no emulated display scale.

import { execFileSync, spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { pathToFileURL } from 'node:url';

import { decodePng } from './png.mjs';
import { watchPresses } from './press_timings.mjs';

const MiniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// A port that nothing listens on now.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function start(pagePath) {
  if (!process.env.DISPLAY)
    throw new Error('WebKitGTK needs an X server: run under scripts/private-x-server.sh');
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: ['ignore', 'ignore', 'inherit'] });
  const base = `http://127.0.0.1:${port}`;
  let session = null;

  async function request(method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok)
      throw new Error(`${method} ${path}: ${answer.value?.message || response.status}`);
    return answer.value;
  }
  const inSession = (method, path, body) => request(method, `/session/${session}${path}`, body);
  const run = (script, ...args) => inSession('POST', '/execute/sync', { script, args });

  for (let tries = 0; ; tries++) {
    try {
      await request('GET', '/status');
      break;
    } catch (error) {
      if (tries > 100)
        throw error;
      await sleep(50);
    }
  }

  let window = null;
  const xdotool = (...args) => execFileSync('xdotool', args.map(String));
  // The page's corner on the screen: the window's, with the toolbar above the page.
  let origin = [0, 0];
  async function locate() {
    const rect = await inSession('GET', '/window/rect');
    const [dx, dy] = await run('return [window.outerWidth - window.innerWidth, ' +
      'window.outerHeight - window.innerHeight];');
    origin = [rect.x + dx, rect.y + dy];
  }

  async function open({ width, height }) {
    const created = await request('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: MiniBrowser, args: ['--automation'] },
        },
      },
    });
    session = created.sessionId;
    await inSession('POST', '/url', { url: pathToFileURL(pagePath).href });
    for (let tries = 0; !(await run('return document.documentElement.dataset.ready === "true";'));
      tries++) {
      if (tries > 300)
        throw new Error('the page never became ready');
      await sleep(50);
    }
    window = String(execFileSync('xdotool', ['search', '--onlyvisible', '--class', 'MiniBrowser']))
      .trim().split('\n')[0];
    xdotool('windowfocus', '--sync', window);
    await resize({ width, height });
    return true;
  }

  // The window's size is that of the whole window, toolbar included.
  async function resize({ width, height }) {
    for (let tries = 0; tries < 3; tries++) {
      const [innerWidth, innerHeight] = await run('return [document.documentElement.clientWidth, ' +
        'document.documentElement.clientHeight];');
      if (innerWidth === width && innerHeight === height)
        break;
      const rect = await inSession('GET', '/window/rect');
      await inSession('POST', '/window/rect',
        { width: rect.width + width - innerWidth, height: rect.height + height - innerHeight });
      await sleep(100);
    }
    for (let tries = 0; tries < 100; tries++) {
      const size = await run('const a = document.getElementById("area"); ' +
        'return a.width === arguments[0] && a.height === arguments[1];', width, height);
      if (size)
        break;
      await sleep(50);
    }
    await locate();
    return true;
  }

  async function screenshot() {
    return decodePng(Buffer.from(await inSession('GET', '/screenshot'), 'base64'));
  }

  const at = (x, y) => [origin[0] + x, origin[1] + y];
  const Buttons = { left: 1, middle: 2, right: 3 };

  // The X key names of the scenario's keys, with Shift where it is asked for.
  const keyName = (name, shift) => (shift ? 'shift+' : '') + name;

  const Commands = {
    open,
    text: () => run('return { text: document.body.innerText.trim(), ' +
      'buttons: document.querySelectorAll("button").length };'),
    size: () => run('const box = document.getElementById("area").getBoundingClientRect(); ' +
      'return [Math.round(box.width), Math.round(box.height)];'),
    caption: () => inSession('GET', '/title'),
    pixel: async ({ x, y }) => {
      const shot = await screenshot();
      return shot.pixels[y * shot.width + x];
    },
    press: ({ x, y, button }) => {
      xdotool('mousemove', ...at(x, y), 'click', Buttons[button]);
      return true;
    },
    double_click: ({ x, y }) => {
      xdotool('mousemove', ...at(x, y), 'click', '--repeat', 2, '--delay', 50, 1);
      return true;
    },
    key: ({ name, shift }) => {
      xdotool('key', keyName(name, shift));
      return true;
    },
    layout: ({ layout }) => {
      execFileSync('setxkbmap', [layout]);
      return true;
    },
    hold: ({ x, y, button }) => {
      xdotool('mousemove', ...at(x, y), 'mousedown', Buttons[button]);
      return true;
    },
    move: ({ x, y }) => {
      xdotool('mousemove', ...at(x, y));
      return true;
    },
    down: ({ button }) => {
      xdotool('mousedown', Buttons[button]);
      return true;
    },
    up: ({ button }) => {
      xdotool('mouseup', Buttons[button]);
      return true;
    },
    hide_and_show: () => {
      xdotool('windowunmap', '--sync', window);
      xdotool('windowmap', '--sync', window);
      xdotool('windowfocus', '--sync', window);
      return true;
    },
    resize,
    canvas: () => run('const area = document.getElementById("area"); ' +
      'const data = area.getContext("2d").getImageData(0, 0, area.width, area.height).data; ' +
      'let text = ""; for (let i = 0; i < data.length; i += 0x8000) ' +
      'text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000)); return btoa(text);'),
    spoken: () => run('return { image: document.getElementById("area").getAttribute("aria-label"), ' +
      'description: document.getElementById("description").textContent, ' +
      'announcement: document.getElementById("announcer").textContent.trim(), ' +
      'buttons: [...document.querySelectorAll("button")].map((b) => b.getAttribute("aria-label")), ' +
      'focused: document.activeElement.textContent };'),
    digits: () => run('const notice = document.getElementById("notice"); return { ' +
      'digits: [...document.querySelectorAll("#digits button")].map((b) => { ' +
      'const box = b.getBoundingClientRect(); return { name: b.textContent, ' +
      'pressed: b.getAttribute("aria-pressed") === "true", shown: box.width > 0 }; }), ' +
      'notice: notice.hidden ? null : notice.textContent, ' +
      'focused: document.activeElement.textContent };'),
    axe: async () => {
      const source = readFileSync(createRequire(import.meta.url).resolve('axe-core'), 'utf8');
      await run(source);
      return inSession('POST', '/execute/async', {
        script: 'const done = arguments[arguments.length - 1]; window.axe.run(document).then(' +
          '(r) => done(r.violations.map((v) => ({ id: v.id, nodes: v.nodes.length }))));',
        args: [],
      });
    },
    // The page's own errors reach no WebDriver of WebKit's: none are counted.
    errors: () => 0,
    watchPresses: () => run(`return ${watchPresses};`),
    timings: () => run('return window.pressTimings;'),
    screenshot: async ({ path }) => {
      const { writeFileSync } = await import('node:fs');
      writeFileSync(path, Buffer.from(await inSession('GET', '/screenshot'), 'base64'));
      return true;
    },
    version: () => String(execFileSync(MiniBrowser, ['--version'])).trim(),
  };

  async function close() {
    if (session)
      await request('DELETE', `/session/${session}`).catch(() => {});
    driver.kill();
  }

  return { Commands, close };
}
