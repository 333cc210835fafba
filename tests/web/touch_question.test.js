// The play-again question on a phone: Yes and No appear while it waits for
// the answer, in the viewport and off the picture, and Yes types the answer
// and Enter, so that the program starts from the top and a tap on New Game
// starts the next duel.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, openPage, siteCopy, pointOver, soundAfter, soundPlayed } from './support.js';

// KALDREN casts at BRYX until BRYX is dead; then the script only waits.
const duel = ['wait 15000', 'mouse 300 90 1', 'wait 100', 'mouse 300 90 0', 'wait 3000', 'key 4'];
for (let i = 0; i < 100; ++i) duel.push('key z', 'wait 100');
duel.push('wait 120000');

test('Yes at the play-again question starts the next game', async () => {
  const server = await serve(siteCopy({ 'play.txt': duel.join('\n') }));
  const browser = await launch();
  try {
    const { page } = await openPage(browser, `${server.url}?script=play.txt`, {
      viewport: { width: 844, height: 390, hasTouch: true, isMobile: true },
    });
    const buttons = () =>
      page.evaluate(() =>
        [...document.querySelectorAll('[data-answer]')].map((button) => {
          const rect = button.getBoundingClientRect();
          return { name: button.textContent, shown: rect.width > 0, inside: rect.right <= innerWidth && rect.bottom <= innerHeight };
        }),
      );
    assert.deepEqual((await buttons()).map(({ shown }) => shown), [false, false], 'Yes and No before the question');
    await page.touchscreen.tap(422, 200);  // the cover
    await page.waitForFunction(() => window.vornlisk.scene === 'question', { timeout: 0 });
    assert.deepEqual(await buttons(), [
      { name: 'Yes', shown: true, inside: true },
      { name: 'No', shown: true, inside: true },
    ]);
    const [x, y] = await page.$eval('[data-answer="yes"]', (button) => {
      const rect = button.getBoundingClientRect();
      return [rect.left + rect.width / 2, rect.top + rect.height / 2];
    });
    await page.touchscreen.tap(x, y);
    await page.waitForFunction(() => window.vornlisk.scene !== 'question', { timeout: 0 });
    const recording = await page.evaluate(() => window.vornlisk.recording());
    assert.match(recording, /^key y\n(wait \d+\n)?key Enter$/m, 'Yes typed y and Enter');
    assert.deepEqual((await buttons()).map(({ shown }) => shown), [false, false], 'Yes and No after the question');

    // The intro, the title and the menu again (15 s), and a new duel.
    await soundAfter(page, (await soundPlayed(page)) + 15.5);
    assert.equal(await page.evaluate(() => window.vornlisk.state), 'running');
    const [nx, ny] = await pointOver(page, 300, 90);
    await page.touchscreen.tap(nx, ny);
    await page.waitForFunction(() => window.vornlisk.scene === 'duel', { timeout: 0 });
  } finally {
    await browser.close();
    server.close();
  }
});
