// What the page's tests share: a static server for a site folder on
// 127.0.0.1, headless Chromium from PATH driven by puppeteer-core, and the
// headless game binary for the pictures and sound to compare with.
import { spawn, spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { readFileSync, existsSync, mkdtempSync, statSync, cpSync, writeFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, '../..');
export const siteDir = process.env.VORNLISK_SITE || path.join(sourceDir, 'build-web/site');
export const binary = process.env.VORNLISK_BINARY || path.join(sourceDir, "build/bin/vornlisk");

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
  '.gif': 'image/gif',
};

// Serves a folder on a free port of 127.0.0.1; resolves to { url, close }.
export function serve(folder) {
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(folder, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(folder) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () =>
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() }),
    );
  });
}

// A copy of the site in a fresh folder, with files added or replaced.
export function siteCopy(files) {
  const folder = mkdtempSync(path.join(tmpdir(), 'vornlisk-site-'));
  cpSync(siteDir, folder, { recursive: true });
  for (const [name, content] of Object.entries(files)) writeFileSync(path.join(folder, name), content);
  return folder;
}

function chromiumOnPath() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).stdout.trim();
    if (found) return found;
  }
  throw new Error('no chromium on PATH');
}

export async function launch() {
  const args = [
    '--headless=new',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--autoplay-policy=no-user-gesture-required',
  ];
  // Chromium will not start as root without it; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumOnPath(), headless: true, args });
}

// Opens the page and lets downloads land in a fresh folder. viewport may
// ask for a phone's (puppeteer's hasTouch and isMobile); before runs in the
// page ahead of its own scripts.
export async function openPage(browser, url, { viewport = { width: 1024, height: 800 }, before } = {}) {
  const page = await browser.newPage();
  const downloads = mkdtempSync(path.join(tmpdir(), 'vornlisk-downloads-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.setViewport(viewport);
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url);
  await page.waitForFunction(() => window.vornlisk && window.vornlisk.state !== 'loading');
  return { page, downloads };
}

// Waits (with no limit of its own: the test's timeout holds) until a file
// of that name has landed.
export async function downloaded(folder, name) {
  const file = path.join(folder, name);
  while (!existsSync(file) || readdirSync(folder).some((entry) => entry.endsWith('.crdownload')))
    await new Promise((resolve) => setTimeout(resolve, 50));
  return readFileSync(file);
}

// Runs the headless game with a script in a fresh folder; returns the
// folder, where its shots are, and what it wrote on stderr.
export function headlessRun(scriptText, extraArgs = []) {
  const folder = mkdtempSync(path.join(tmpdir(), 'vornlisk-headless-'));
  writeFileSync(path.join(folder, 'script.txt'), scriptText);
  const run = spawnSync(binary, ['--headless', '--script', 'script.txt', ...extraArgs], {
    cwd: folder,
    encoding: 'utf8',
  });
  if (run.error) throw run.error;
  return { folder, status: run.status, stderr: run.stderr };
}

// The page's sound report once it has played at least this many seconds.
export async function soundAfter(page, seconds, recorded = false) {
  for (;;) {
    const report = await page.evaluate(async (wanted) => {
      const result = await window.vornlisk.sound(wanted);
      return result && { ...result, recorded: result.recorded && Array.from(result.recorded) };
    }, recorded);
    if (report && report.played >= seconds * 48000) return report;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

// The seconds of sound the page has played so far.
export async function soundPlayed(page) {
  const report = await page.evaluate(() => window.vornlisk.sound(false));
  return report ? report.played / 48000 : 0;
}

// How many lines of the page's recording so far are this line.
export async function recordedLines(page, line) {
  const text = await page.evaluate(() => window.vornlisk.recording());
  return text.split('\n').filter((entry) => entry === line).length;
}

// The page point over a pixel of the picture.
export async function pointOver(page, x, y) {
  return page.evaluate(
    (px, py) => {
      const canvas = document.getElementById('picture');
      const rect = canvas.getBoundingClientRect();
      return [rect.left + ((px + 0.5) * rect.width) / canvas.width, rect.top + ((py + 0.5) * rect.height) / canvas.height];
    },
    x,
    y,
  );
}

export const serverBinary = process.env.VORNLISK_SERVER_BINARY || path.join(sourceDir, 'build/bin/vornlisk-server');

// vornlisk-server on a free port of 127.0.0.1 serving the site folder;
// resolves to { url, close } once it listens.
export function roomServer(site) {
  const server = spawn(serverBinary, ['--listen', '127.0.0.1:0', '--site', site], { stdio: ['ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    let said = '';
    server.on('error', reject);
    server.stderr.on('data', (chunk) => {
      said += chunk;
      const port = /listening on 127\.0\.0\.1 port (\d+)/.exec(said);
      if (port) resolve({ url: `http://127.0.0.1:${port[1]}/`, close: () => server.kill('SIGTERM') });
    });
  });
}

// Opens the page and clicks its cover, which starts the game.
export async function enterPage(browser, url) {
  const opened = await openPage(browser, url);
  await opened.page.click('#cover');
  return opened;
}

// Opens the page in the room of a roomServer, with the other parameters of
// query, starts it and waits until it waits there for the other player.
export async function hostRoom(browser, server, room, query) {
  const opened = await enterPage(browser, `${server.url}?room=${room}&${query}`);
  await opened.page.waitForFunction(
    (name) => document.getElementById('notice').textContent.includes(`waiting in the room ${name} `),
    { timeout: 0 },
    room,
  );
  return opened;
}

// Waits until the page's state says so.
export async function pageState(page, wanted) {
  await page.waitForFunction((state) => window.vornlisk.state === state, { timeout: 0 }, wanted);
}

// Serves the site, opens the page at the query and runs body with what
// openPage gives; the server closes afterwards.
export async function withPage(browser, site, query, body) {
  const server = await serve(site);
  try {
    return await body(await openPage(browser, server.url + query));
  } finally {
    server.close();
  }
}

// The recording's lines from one shot to another: the virtual time between
// them (the waits) and the keys.
export function between(recording, first, second) {
  const lines = recording.split('\n');
  const part = lines.slice(lines.indexOf(`shot ${first}`) + 1, lines.indexOf(`shot ${second}`));
  return {
    ms: part.filter((line) => line.startsWith('wait ')).reduce((sum, line) => sum + Number(line.slice(5)), 0),
    keys: part.filter((line) => line.startsWith('key ')),
  };
}

// Whether the canvas shows the PAUSED sign: its white frame, six glyphs
// and the padding wide, around its dark ground, in the middle.
export const signShown = (page) =>
  page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const [width, height] = [6 * 8 + 12, 14 + 12];
    const [x, y] = [Math.floor((canvas.width - width) / 2), Math.floor((canvas.height - height) / 2)];
    const pixel = (px, py) => Array.from(canvas.getContext('2d').getImageData(px, py, 1, 1).data.slice(0, 3));
    const is = (px, py, value) => pixel(px, py).every((c) => c === value);
    return is(x, y, 255) && is(x + width - 1, y + height - 1, 255) && is(x + 2, y + 2, 0x20);
  });
