// The page as `bash scripts/setup.sh web` serves it: from the room server's
// --site, it loads and plays, and the title equals the headless picture.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { launch, openPage, siteCopy, sourceDir, downloaded, headlessRun } from './support.js';
import { decodePng } from './png.js';

const serverBinary = process.env.VORNLISK_SERVER_BINARY || path.join(sourceDir, 'build/bin/vornlisk-server');

// vornlisk-server on a free port of 127.0.0.1 with the site; resolves to
// { url, close } once it listens.
function roomServer(site) {
  const server = spawn(serverBinary, ['--listen', '127.0.0.1:0', '--site', site], { stdio: ['ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    let said = '';
    server.on('error', reject);
    server.on('exit', (status) => reject(new Error(`vornlisk-server ended with ${status}: ${said}`)));
    server.stderr.on('data', (chunk) => {
      said += chunk;
      const port = /listening on 127\.0\.0\.1 port (\d+)/.exec(said);
      if (port) resolve({ url: `http://127.0.0.1:${port[1]}/`, close: () => server.kill('SIGTERM') });
    });
  });
}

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
