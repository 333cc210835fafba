// A hidden tab in an online game: another tab of the same browser brought
// to the front hides the page's own, as a player switching tabs does, and
// the browser fires visibilitychange with document.hidden true. Both sides
// then stand still, as for a pause (the clock and the picture: two shots a
// while apart at one virtual time, with one picture); the hidden page says
// why, both show the PAUSED sign, and once the tab is in front again both
// go on and end as the same game unpaused would (as its replay does).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launch, enterPage, hostRoom, siteCopy, downloaded, pageState, binary, roomServer, headlessRun, between, signShown } from './support.js';
import { decodePng } from './png.js';

// Both sides' input: a shot in the intro, whose picture moves all the
// time, and another well after it; the script's end ends the game.
const script = ['wait 300', 'shot before.png', 'wait 2000', 'shot after.png'].join('\n');
const hiddenNotice = /the game is paused while this tab is hidden/;

let browsers;
before(async () => (browsers = await Promise.all([launch(), launch()])));
after(async () => browsers && (await Promise.all(browsers.map((browser) => browser.close()))));

// A page that stands still for good fails the test instead of holding the run.
const bounded = { timeout: 60_000 };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const noticeOf = (page) => page.evaluate(() => document.getElementById('notice').textContent);
// A page's state can say 'ended' while its last shot is still downloading:
// a shot is read once it has landed.
const picture = async (folder, name) => decodePng(await downloaded(folder, name)).rgb;

// The page's Screenshot button, which works in a hidden tab too.
async function screenshot({ page, downloads }, name) {
  await page.evaluate(() => document.getElementById('screenshot').click());
  await downloaded(downloads, name);
}

// Hides the tab of hidden (a page of browser) once its game is in the
// intro and takes two shots on each page while it is hidden; shows it again.
async function hideAWhile(browser, hidden, pages) {
  await downloaded(hidden.downloads, 'before.png');
  const front = await browser.newPage();
  await front.bringToFront();
  assert.deepEqual(await hidden.page.evaluate(() => [document.hidden, document.visibilityState]), [true, 'hidden']);
  await hidden.page.waitForFunction((said) => new RegExp(said).test(document.getElementById('notice').textContent),
    { timeout: 0 }, hiddenNotice.source);
  for (const { page } of pages) while (!(await signShown(page))) await sleep(50);
  for (const opened of pages) await screenshot(opened, 'vornlisk-0001.png');
  await sleep(500);  // time for the clock to move, were it moving
  for (const opened of pages) await screenshot(opened, 'vornlisk-0002.png');
  await hidden.page.bringToFront();
  await front.close();
  assert.equal(await hidden.page.evaluate(() => document.visibilityState), 'visible');
}

// What a page showed and recorded: the clock stood still between the two
// shots taken while hidden, in the intro, and moved on afterwards; every
// shot is the picture the recording's replay takes at its time.
async function checkPage({ page, downloads }) {
  await pageState(page, 'ended');
  assert.equal(await page.evaluate(() => window.vornlisk.status), 0, await page.evaluate(() => window.vornlisk.message));
  assert.doesNotMatch(await noticeOf(page), hiddenNotice, 'the notice is gone with the pause');
  assert.equal(await signShown(page), false);
  const recording = await page.evaluate(() => window.vornlisk.recording());
  assert.deepEqual(between(recording, 'vornlisk-0001.png', 'vornlisk-0002.png'), { ms: 0, keys: [] }, 'the clock stood still');
  assert.ok(between(recording, 'before.png', 'vornlisk-0001.png').ms < 2000, 'paused before the last shot');
  assert.ok((await picture(downloads, 'vornlisk-0001.png')).equals(await picture(downloads, 'vornlisk-0002.png')), 'the picture stood still');
  const replay = headlessRun(recording);
  assert.equal(replay.status, 0, replay.stderr);
  for (const name of ['before.png', 'vornlisk-0001.png', 'after.png'])
    assert.ok((await picture(downloads, name)).equals(await picture(replay.folder, name)), `${name} differs from the replay's`);
  return recording;
}

test('a hidden tab pauses both pages in a room, says why, and both go on to the same end', bounded, async () => {
  const server = await roomServer(siteCopy({ 'script.txt': script }));
  try {
    const host = await hostRoom(browsers[0], server, 'hidden', 'script=script.txt&mute');
    const joiner = await enterPage(browsers[1], `${server.url}?room=hidden&script=script.txt&mute`);
    await hideAWhile(browsers[0], host, [host, joiner]);
    const recordings = [await checkPage(host), await checkPage(joiner)];
    assert.ok((await picture(host.downloads, 'after.png')).equals(await picture(joiner.downloads, 'after.png')));
    // Unpaused, the game is its script's alone: the pause changed nothing.
    const unpaused = headlessRun(script);
    assert.ok((await picture(host.downloads, 'after.png')).equals(await picture(unpaused.folder, 'after.png')), 'after.png differs from the unpaused game');
    assert.ok(recordings.every((recording) => between(recording, 'vornlisk-0002.png', 'after.png').ms > 0));
  } finally {
    server.close();
  }
});

test('a hidden page pauses its game against a headless native game, which goes on with it to the same end', bounded, async () => {
  const server = await roomServer(siteCopy({ 'script.txt': script }));
  try {
    const host = await hostRoom(browsers[0], server, 'hidden-native', 'script=script.txt&mute');
    const folder = mkdtempSync(path.join(tmpdir(), 'vornlisk-room-'));
    writeFileSync(path.join(folder, 'script.txt'), script);
    const native = spawn(binary, ['--headless', '--script', 'script.txt', '--room', `${server.url.replace('http', 'ws')}hidden-native`],
      { cwd: folder, stdio: ['ignore', 'ignore', 'pipe'] });
    let said = '';
    native.stderr.on('data', (chunk) => (said += chunk));
    const status = new Promise((resolve) => native.on('close', resolve));
    // A native game that cannot play (another version) ends at once.
    const endedFirst = status.then((code) => Promise.reject(new Error(`the native game ended first (${code}): ${said}`)));
    try {
      await Promise.race([hideAWhile(browsers[0], host, [host]), endedFirst]);
      await checkPage(host);
      assert.equal(await status, 0, said);
    } finally {
      native.kill();
    }
    for (const name of ['before.png', 'after.png'])
      assert.ok((await picture(host.downloads, name)).equals(await picture(folder, name)), `${name} differs from the native game's`);
  } finally {
    server.close();
  }
});
