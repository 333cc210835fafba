// The page's sound: what Web Audio plays during the intro and the title tune
// is, sample for sample, the headless game's sound file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { serve, launch, openPage, headlessRun, soundAfter, siteDir } from './support.js';

const tune_seconds = 14.5;

test('the intro and the title tune reach Web Audio as the headless sound file has them', async () => {
  const server = await serve(siteDir);
  const browser = await launch();
  try {
    const { page } = await openPage(browser, server.url);
    await page.evaluate(() => (window.vornlisk.recordSound = true));
    await page.click('#cover');
    const report = await soundAfter(page, tune_seconds, true);
    assert.ok(report.loud > 0, 'sound reached the speakers');
    assert.equal(report.dropped, 0);
    const { folder } = headlessRun(`wait ${tune_seconds * 1000}\n`, ['--audio-out', 'tune.wav']);
    const wav = readFileSync(path.join(folder, 'tune.wav'));
    const expected = new Int16Array(wav.buffer.slice(wav.byteOffset + 44, wav.byteOffset + wav.length));
    const played = Int16Array.from(report.recorded.slice(0, expected.length));
    assert.equal(played.length, expected.length);
    const first = played.findIndex((sample, i) => sample !== expected[i]);
    assert.equal(first, -1, `the page's sound differs from the sound file at sample ${first}`);
  } finally {
    await browser.close();
    server.close();
  }
});
