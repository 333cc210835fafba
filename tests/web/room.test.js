// Rooms on the page, through vornlisk-server on loopback: two pages in one
// room play a scripted game to the same shots; closing one page ends the
// other with the native words; a third page finds the room full.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launch, openPage, enterPage, hostRoom, siteCopy, downloaded, pageState, binary, roomServer } from './support.js';
import { decodePng } from './png.js';

// KALDREN's keys on the first page, which also works the menu; BRYX's on
// the second. Shots at the same virtual times on both (the duel's at
// 17,320 ms): the input delay follows the round trip, so when the keys act
// depends on the machine's load, and only one virtual time is sure to show
// one picture on both sides.
const kaldren = ['wait 14000', 'shot menu.png', 'mouse 300 90 1', 'wait 20', 'mouse 300 90 0', 'wait 3000',
  'key Right', 'key z', 'wait 300', 'shot duel.png', 'wait 500'].join('\n');
const bryx = ['wait 14000', 'shot menu.png', 'wait 40', 'wait 3000', 'key 8', 'key 5', 'wait 280',
  'shot duel.png', 'wait 500'].join('\n');

let browsers;
before(async () => (browsers = await Promise.all([launch(), launch(), launch()])));
after(async () => browsers && (await Promise.all(browsers.map((browser) => browser.close()))));

test('two pages in one room play a scripted game to the same shots', async () => {
  const server = await roomServer(siteCopy({ 'kaldren.txt': kaldren, 'bryx.txt': bryx }));
  try {
    const host = await hostRoom(browsers[0], server, 'same-shots', 'script=kaldren.txt&mute');
    const joiner = await enterPage(browsers[1], `${server.url}?room=same-shots&script=bryx.txt&mute`);
    for (const name of ['menu.png', 'duel.png']) {
      const [a, b] = [decodePng(await downloaded(host.downloads, name)), decodePng(await downloaded(joiner.downloads, name))];
      assert.ok(a.rgb.equals(b.rgb), `${name} differs between the pages`);
    }
    assert.equal(await host.page.evaluate(() => window.vornlisk.roomSide), 'host');
    assert.equal(await joiner.page.evaluate(() => window.vornlisk.roomSide), 'joiner');
  } finally {
    server.close();
  }
});

test('a page and a headless native game in one room take the same shots', async () => {
  const server = await roomServer(siteCopy({ 'kaldren.txt': kaldren }));
  try {
    const host = await hostRoom(browsers[0], server, 'with-native', 'script=kaldren.txt&mute');
    const folder = mkdtempSync(path.join(tmpdir(), 'vornlisk-room-'));
    writeFileSync(path.join(folder, 'bryx.txt'), bryx);
    const native = spawnSync(binary, ['--headless', '--script', 'bryx.txt', '--room', `${server.url.replace('http', 'ws')}with-native`], { cwd: folder, encoding: 'utf8' });
    assert.equal(native.status, 0, native.stderr);
    for (const name of ['menu.png', 'duel.png']) {
      const shown = decodePng(await downloaded(host.downloads, name));
      assert.ok(shown.rgb.equals(decodePng(readFileSync(path.join(folder, name))).rgb), `${name} differs from the native game's`);
    }
  } finally {
    server.close();
  }
});

test('closing one page ends the other with "the other player left"; a third finds the room full', async () => {
  const server = await roomServer(siteCopy({}));
  try {
    const host = await hostRoom(browsers[0], server, 'leaving', 'mute');
    const joiner = await enterPage(browsers[1], `${server.url}?room=leaving&mute`);
    await joiner.page.waitForFunction(() => window.vornlisk.roomSide === 'joiner', { timeout: 0 });
    const third = await enterPage(browsers[2], `${server.url}?room=leaving&mute`);
    await pageState(third.page, 'ended');
    assert.match(await third.page.evaluate(() => window.vornlisk.message), /the room leaving is full/);
    await joiner.page.close();
    await pageState(host.page, 'ended');
    assert.match(await host.page.evaluate(() => window.vornlisk.message), /the other player left/);
  } finally {
    server.close();
  }
});

test('Play online makes a fresh room, shows its link, and a second page joins by the link', async () => {
  const server = await roomServer(siteCopy({}));
  try {
    const { page } = await openPage(browsers[0], `${server.url}?mute`);
    await page.click('#play-online');
    await page.waitForFunction(() => /waiting in the room/.test(document.getElementById('notice').textContent), { timeout: 0 });
    const link = await page.$eval('#room-url', (input) => input.value);
    const name = new URL(link).searchParams.get('room');
    assert.match(name, /^[acdefhjkmnprtuvwxy]{12}$/);
    assert.equal(await page.evaluate(() => location.href), link, 'the address is the link, so a reload stays in the room');
    const joiner = await enterPage(browsers[1], link.replace('?', '?mute&'));
    await joiner.page.waitForFunction(() => window.vornlisk.roomSide === 'joiner', { timeout: 0 });
    await page.waitForFunction(() => /the other player joined/.test(document.getElementById('notice').textContent), { timeout: 0 });
  } finally {
    server.close();
  }
});

test('?room with ?computer is refused on the cover with its reason', async () => {
  const server = await roomServer(siteCopy({}));
  try {
    const { page } = await openPage(browsers[2], `${server.url}?room=alone&computer=bryx&mute`);
    assert.equal(await page.evaluate(() => window.vornlisk.state), 'refused');
    const said = await page.$eval('#cover', (cover) => cover.innerText);
    assert.match(said, /--computer/);
    assert.match(said, /Play without/);
  } finally {
    server.close();
  }
});
