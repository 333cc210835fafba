// The page as `bash scripts/setup.sh web` serves it: from the room server's
// --site, it loads and plays, and the title equals the headless picture.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { launch, openPage, siteCopy, downloaded, headlessRun, roomServer } from './support.js';
import { decodePng } from './png.js';

test('the room server serves the site, and the page plays from it', async () => {
  const script = 'wait 10000\nshot title.png\n';
  const server = await roomServer(siteCopy({ 'play.txt': script }));
  const browser = await launch();
  try {
    const { page, downloads } = await openPage(browser, `${server.url}?script=play.txt`);
    assert.equal(await page.evaluate(() => window.vornlisk.state), 'cover');
    await page.click('#cover');
    const shown = decodePng(await downloaded(downloads, 'title.png'));
    const expected = decodePng(readFileSync(path.join(headlessRun(script).folder, 'title.png')));
    assert.ok(shown.rgb.equals(expected.rgb), "the page's title differs from the headless one");
  } finally {
    await browser.close();
    server.close();
  }
});
