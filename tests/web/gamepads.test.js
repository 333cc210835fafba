// A gamepad through a stand-in for navigator.getGamepads: its stick steers
// the pointer to New Game and its south button clicks it; in the duel its
// held d-pad moves KALDREN step after step until let go, and south casts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, openPage, siteDir, soundAfter, soundPlayed, recordedLines } from './support.js';

// A standard-layout pad that the test moves through window.testPad.
function standInPad() {
  const pad = {
    index: 0,
    id: 'stand-in pad',
    connected: true,
    mapping: 'standard',
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
    axes: [0, 0, 0, 0],
  };
  window.testPad = {
    press: (button, pressed) => (pad.buttons[button] = { pressed, value: pressed ? 1 : 0 }),
    stick: (x, y) => (pad.axes = [x, y, 0, 0]),
  };
  navigator.getGamepads = () => [pad, null, null, null];
}

const south = 0, left = 14;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The pointer as the recording last put it.
async function pointer(page) {
  const moves = [...(await page.evaluate(() => window.vornlisk.recording())).matchAll(/^mouse (\d+) (\d+) \d+$/gm)];
  return moves.length ? moves[moves.length - 1].slice(1).map(Number) : null;
}

// Steers the pointer with the stick until it is within 3 pixels of (x, y):
// slowly when close, so that it does not overshoot. Until the pointer has
// moved the test does not know where it is: the stick goes down and right.
async function steerTo(page, x, y) {
  for (let turn = 0; turn < 600; ++turn) {
    const at = await pointer(page);
    const [dx, dy] = at ? [x - at[0], y - at[1]] : [100, 100];
    if (Math.abs(dx) <= 3 && Math.abs(dy) <= 3) {
      await page.evaluate(() => window.testPad.stick(0, 0));
      return;
    }
    const push = (d) => (Math.abs(d) <= 3 ? 0 : Math.sign(d) * (Math.abs(d) > 40 ? 1 : 0.35));
    await page.evaluate((sx, sy) => window.testPad.stick(sx, sy), push(dx), push(dy));
    await pause(20);
  }
  throw new Error(`the pointer did not reach ${x},${y}`);
}

test('a gamepad clicks New Game, moves KALDREN while its d-pad is held and casts with south', async () => {
  const server = await serve(siteDir);
  const browser = await launch();
  try {
    const { page } = await openPage(browser, server.url, { before: standInPad });
    await page.click('#cover');
    await soundAfter(page, 15.5);
    await steerTo(page, 300, 90);
    await page.evaluate(() => window.testPad.press(0, true));
    await pause(100);
    await page.evaluate(() => window.testPad.press(0, false));
    await page.waitForFunction(() => window.vornlisk.scene === 'duel', { timeout: 0 });
    await soundAfter(page, (await soundPlayed(page)) + 2.5);

    await page.evaluate((button) => window.testPad.press(button, true), left);
    while ((await recordedLines(page, 'key Left')) < 3) await pause(50);
    await page.evaluate((button) => window.testPad.press(button, false), left);
    await soundAfter(page, (await soundPlayed(page)) + 0.3);
    const steps = await recordedLines(page, 'key Left');
    await soundAfter(page, (await soundPlayed(page)) + 1.5);
    assert.equal(await recordedLines(page, 'key Left'), steps, 'KALDREN went on moving after the d-pad let go');

    await page.evaluate((button) => window.testPad.press(button, true), south);
    while ((await recordedLines(page, 'key z')) < 1) await pause(50);
    await page.evaluate((button) => window.testPad.press(button, false), south);
  } finally {
    await browser.close();
    server.close();
  }
});
