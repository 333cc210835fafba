// How a game in the page ends: the page says so, and after an error it
// shows the game's own message.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, cpSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serve, launch, openPage, siteCopy, headlessRun, pageState, sourceDir } from './support.js';

let browser;
before(async () => (browser = await launch()));
after(async () => browser && (await browser.close()));

const new_game = 'wait 15000\nmouse 300 90 1\nwait 100\nmouse 300 90 0\nwait 3000\n';

async function ending(site, query) {
  const server = await serve(site);
  try {
    const { page } = await openPage(browser, server.url + query);
    if (await page.evaluate(() => window.vornlisk.state === 'cover')) await page.click('#cover');
    await pageState(page, 'ended');
    return page.evaluate(() => ({
      status: window.vornlisk.status,
      sound: window.vornlisk.soundKind,
      shown: document.getElementById('ending').hidden ? '' : document.getElementById('ending').innerText,
    }));
  } finally {
    server.close();
  }
}

test('a broken sprite file ends the game with its message on the page', async () => {
  const broken = 'GIF89a is not what the game reads';
  const site = siteCopy({ 'play.txt': new_game, 'drive_a/Spell1.gif': broken });
  const { status, shown } = await ending(site, '?script=play.txt&mute');
  const drive = mkdtempSync(path.join(tmpdir(), 'vornlisk-drive-'));
  cpSync(path.join(sourceDir, 'drive_a'), drive, { recursive: true });
  writeFileSync(path.join(drive, 'Spell1.gif'), broken);
  const headless = headlessRun(new_game, ['--drive-a', drive]);
  assert.equal(status, headless.status);
  assert.equal(status, 1);
  assert.match(headless.stderr, /Not a GIF87a file\./);
  assert.match(shown, /The game ended with an error/);
  assert.match(shown, /Not a GIF87a file\./);
});

test('an unusable script is refused with the line that is wrong', async () => {
  const site = siteCopy({ 'bad.txt': 'wait 10\nshot pictures/duel.png\n' });
  const { status, shown } = await ending(site, '?script=bad.txt&mute');
  assert.equal(status, 2);
  assert.match(shown, /script bad\.txt line 2: the page saves a shot as a download/);
});

test('Escape in the menu ends the game and the page offers another', async () => {
  const site = siteCopy({ 'leave.txt': 'wait 15000\nkey Escape\nwait 2000\n' });
  const { status, shown, sound } = await ending(site, '?script=leave.txt&mute');
  assert.equal(sound, null, 'a muted page opens no sound');
  assert.equal(status, 0);
  assert.match(shown, /The game has ended\./);
  assert.match(shown, /Play again/);
});
