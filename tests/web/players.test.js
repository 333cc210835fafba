// Two players at one keyboard and a mouse, as a person plays the page: the
// cover click, New Game with the mouse, both mages moved by their keys, F9
// and Save recording. The recording played headless gives F9's picture.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { serve, launch, openPage, downloaded, headlessRun, soundAfter, siteDir, pointOver } from './support.js';
import { decodePng } from './png.js';

// The rows of a picture that differ between two pictures of one size.
function changedRows(a, b) {
  const rows = new Set();
  for (let i = 0; i < a.rgb.length; ++i) if (a.rgb[i] !== b.rgb[i]) rows.add(Math.floor(i / 3 / a.width));
  return [...rows];
}

test('both players move their mages with their keys; the recording replays to the same picture', async () => {
  const server = await serve(siteDir);
  const browser = await launch();
  try {
    const { page, downloads } = await openPage(browser, server.url);
    await page.keyboard.press('Enter');  // a key starts the game as a click does
    await soundAfter(page, 15.5);         // past the intro and the tune
    const [x, y] = await pointOver(page, 300, 90);
    await page.mouse.click(x, y, { delay: 120 });
    await page.waitForFunction(() => document.getElementById('picture').width === 320, { timeout: 0 });
    await soundAfter(page, 18);
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press('ArrowRight', { delay: 30 });
      await page.keyboard.press('Digit6', { delay: 30 });
    }
    await soundAfter(page, 19);
    await page.keyboard.press('F9');
    const shown = decodePng(await downloaded(downloads, 'vornlisk-0001.png'));
    await page.click('#save-recording');
    const recording = (await downloaded(downloads, 'vornlisk-recording.txt')).toString();

    assert.match(recording, /^key Right$/m);
    assert.match(recording, /^key 6$/m);
    assert.match(recording, /^shot vornlisk-0001\.png$/m);
    const replay = headlessRun(recording);
    const replayed = decodePng(readFileSync(path.join(replay.folder, 'vornlisk-0001.png')));
    assert.equal(`${shown.width}x${shown.height}`, '320x200');
    assert.ok(shown.rgb.equals(replayed.rgb), "F9's picture differs from the replay's");

    const still = headlessRun(recording.replace(/^key (Right|6)$/gm, '# $&'));
    const rows = changedRows(decodePng(readFileSync(path.join(still.folder, 'vornlisk-0001.png'))), shown);
    assert.ok(rows.some((row) => row < 100), 'KALDREN, above, moved');
    assert.ok(rows.some((row) => row >= 100), 'BRYX, below, moved');
  } finally {
    await browser.close();
    server.close();
  }
});

test('?computer=bryx: BRYX moves and casts by himself while the player steers KALDREN with 8, 2, 4, 6', async () => {
  const server = await serve(siteDir);
  const browser = await launch();
  try {
    const { page, downloads } = await openPage(browser, `${server.url}?computer=bryx&level=hard`);
    assert.deepEqual(
      await page.evaluate(() => [document.getElementById('computer-mage').value, document.getElementById('computer-level').value]),
      ['bryx', 'hard'],
    );
    await page.keyboard.press('Enter');
    await soundAfter(page, 15.5);
    const [x, y] = await pointOver(page, 300, 90);
    await page.mouse.click(x, y, { delay: 120 });
    await page.waitForFunction(() => document.getElementById('picture').width === 320, { timeout: 0 });
    await soundAfter(page, 18);
    for (const key of ['Digit2', 'Digit4', 'Digit4', 'Digit8']) await page.keyboard.press(key, { delay: 30 });
    await soundAfter(page, 21);
    await page.keyboard.press('F9');
    const shown = decodePng(await downloaded(downloads, 'vornlisk-0001.png'));
    await page.click('#save-recording');
    const recording = (await downloaded(downloads, 'vornlisk-recording.txt')).toString();

    // The player's digits moved KALDREN; BRYX's keys are the computer's.
    assert.match(recording, /^key Down$/m);
    assert.match(recording, /^key Left$/m);
    assert.match(recording, /^key Up$/m);
    assert.match(recording, /^key 5$/m, 'BRYX cast');
    assert.match(recording, /^key [2468]$/m, 'BRYX moved');
    const replayed = decodePng(readFileSync(path.join(headlessRun(recording).folder, 'vornlisk-0001.png')));
    assert.ok(shown.rgb.equals(replayed.rgb), "F9's picture differs from the replay's without the computer");
  } finally {
    await browser.close();
    server.close();
  }
});
