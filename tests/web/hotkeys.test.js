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
    await page.keyboard.press('F9');
    await downloaded(downloads, 'vornlisk-0001.png');
    const started = Date.now();
    await page.keyboard.down('F11');
    await sleep(1500);
    await page.keyboard.up('F11');
    await page.keyboard.press('F9');
    const wall = Date.now() - started;
    await downloaded(downloads, 'vornlisk-0002.png');
    await page.click('#save-recording');
    const recording = (await downloaded(downloads, 'vornlisk-recording.txt')).toString();
    const { ms } = between(recording, 'vornlisk-0001.png', 'vornlisk-0002.png');
    // 8 times as fast while held; at least 3 times over the whole stretch.
    assert.ok(ms > 3 * wall, `${ms} ms of the game in ${wall} ms`);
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
