// The page's own keys, as the window's: Pause holds the game (with its sign,
// never in a screenshot, and no key reaches the game meanwhile), F11 held
// runs it faster, and screenshots go on numbering across games. And the
// picture keeps a usable size in the smallest window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { launch, withPage, siteCopy, siteDir, downloaded, headlessRun, pageState, between, signShown } from './support.js';
import { decodePng } from './png.js';

let browser;
before(async () => (browser = await launch()));
after(async () => browser && (await browser.close()));


const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('Pause holds the game with its sign; F9 still works and keys do not reach the game', async () => {
  await withPage(browser, siteDir, '?mute', async ({ page, downloads }) => {
    await page.click('#cover');
    await sleep(1500);  // in the intro, which moves
    assert.equal(await signShown(page), false);
    await page.keyboard.press('Pause');
    while (!(await signShown(page))) await sleep(50);
    await page.keyboard.press('F9');
    await downloaded(downloads, 'vornlisk-0001.png');
    await page.keyboard.press('KeyX');
    await sleep(700);
    await page.keyboard.press('F9');
    await downloaded(downloads, 'vornlisk-0002.png');
    await page.keyboard.press('Pause');
    while (await signShown(page)) await sleep(50);
    await page.keyboard.press('F9');
    await downloaded(downloads, 'vornlisk-0003.png');
    await page.click('#save-recording');
    const recording = (await downloaded(downloads, 'vornlisk-recording.txt')).toString();
    const paused = between(recording, 'vornlisk-0001.png', 'vornlisk-0002.png');
    assert.deepEqual(paused, { ms: 0, keys: [] }, 'the clock stood still and took no key');
    assert.ok(between(recording, 'vornlisk-0002.png', 'vornlisk-0003.png').ms > 0, 'the game went on');
    // The shots are the game's picture, without the sign: as the replay's.
    const replay = headlessRun(recording);
    for (const name of ['vornlisk-0001.png', 'vornlisk-0003.png']) {
      const [shown, replayed] = [downloads, replay.folder].map((folder) => decodePng(readFileSync(path.join(folder, name))));
      assert.ok(shown.rgb.equals(replayed.rgb), `${name} differs from the replay's`);
    }
  });
});

test('F11 held runs the game faster than the wall clock', async () => {
  await withPage(browser, siteDir, '?mute', async ({ page, downloads }) => {
    await page.click('#cover');
    await pageState(page, 'running');
    let started = Date.now();
    await page.keyboard.press('F9');
    await downloaded(downloads, 'vornlisk-0001.png');
    // A stretch of wall time without F11, then one with it held, each
    // between two shots. The game's time for each is measured against the
    // other, not against a speed the machine must reach: held, F11 asks
    // for 8 times the wall clock, and a page sharing two cores with other
    // tests reaches perhaps 2, while the plain stretch keeps to the wall.
    const walls = [];
    for (const held of [false, true]) {
      if (held) await page.keyboard.down('F11');
      await sleep(1500);
      if (held) await page.keyboard.up('F11');
      await page.keyboard.press('F9');
      const now = Date.now();
      walls.push(now - started);
      started = now;
    }
    await downloaded(downloads, 'vornlisk-0003.png');
    await page.click('#save-recording');
    const recording = (await downloaded(downloads, 'vornlisk-recording.txt')).toString();
    const [plain, held] = [
      ['vornlisk-0001.png', 'vornlisk-0002.png'],
      ['vornlisk-0002.png', 'vornlisk-0003.png'],
    ].map(([from, to], i) => between(recording, from, to).ms / walls[i]);
    assert.ok(held > 1.25 * plain, `${held.toFixed(2)} game ms a wall ms with F11 held, ${plain.toFixed(2)} without`);
  });
});

test('screenshot names go on across Play again', async () => {
  const site = siteCopy({ 'short.txt': 'wait 1500\n' });
  await withPage(browser, site, '?script=short.txt&mute', async ({ page, downloads }) => {
    await page.click('#cover');
    await pageState(page, 'running');
    await page.keyboard.press('F9');
    await downloaded(downloads, 'vornlisk-0001.png');
    await pageState(page, 'ended');
    await page.click('#again');
    await pageState(page, 'running');
    await page.keyboard.press('F9');
    await downloaded(downloads, 'vornlisk-0002.png');
  });
});

test('in the smallest window the picture keeps at least 320x240', async () => {
  await withPage(browser, siteDir, '?mute', async ({ page }) => {
    await page.setViewport({ width: 160, height: 120 });
    await page.waitForFunction(() => document.getElementById('picture').getBoundingClientRect().width >= 320);
    const { width, height } = await page.evaluate(() => {
      const rect = document.getElementById('picture').getBoundingClientRect();
      return { width: rect.width, height: rect.height };
    });
    assert.ok(width >= 320 && height >= 240, `${width}x${height}`);
  });
});
