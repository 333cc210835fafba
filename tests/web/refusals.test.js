// What the page says when it cannot do what it was asked, and that it never
// leaves a player without a way on: the cover's refusals of the address's
// parameters with "Play without it", Play again after an error, an empty
// recording, Save recording before anything was played, and the demo
// script the site ships.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launch, withPage, siteCopy, siteDir, downloaded, pageState } from './support.js';

let browser;
before(async () => (browser = await launch()));
after(async () => browser && (await browser.close()));


const coverText = (page) => page.evaluate(() => document.getElementById('cover').innerText);
const shown = (page, id) => page.evaluate((which) => !document.getElementById(which).hidden, id);

test('the demo script of the README is in the site and plays', async () => {
  await withPage(browser, siteDir, '?script=demo.txt&speed=200&mute', async ({ page }) => {
    assert.equal(await page.evaluate(() => window.vornlisk.state), 'cover', await coverText(page));
    await page.click('#cover');
    await pageState(page, 'running');
  });
});

test('every refusal on the cover says why and offers to play without the parameter', async () => {
  const cases = [
    { query: '?script=missing.txt&mute', message: /cannot fetch missing\.txt: 404/, left: '?mute' },
    { query: '?script=../up.txt&mute', message: /give a path inside the site/, left: '?mute' },
    { query: '?speed=0&mute', message: /--speed/, left: '?mute' },
    // Two refusals: one line each.
    { query: '?mute&speed=fast&script=missing.txt', message: /cannot fetch missing\.txt: 404[^\n]*\n--speed/, left: '?mute' },
  ];
  for (const { query, message, left } of cases) {
    await withPage(browser, siteCopy({}), query, async ({ page }) => {
      assert.equal(await page.evaluate(() => window.vornlisk.state), 'refused', query);
      assert.match(await coverText(page), message, query);
      assert.ok(await shown(page, 'without'), `${query}: no "Play without it"`);
      await page.click('#without');
      await pageState(page, 'running');
      assert.equal(await page.evaluate(() => location.search), left, query);
    });
  }
});

test('a refused level leaves the Computer control at the default level', async () => {
  await withPage(browser, siteCopy({}), '?computer=bryx&level=expert&mute', async ({ page }) => {
    assert.equal(await page.evaluate(() => window.vornlisk.state), 'refused');
    assert.equal(await page.evaluate(() => document.getElementById('computer-level').value), 'normal');
    assert.equal(await page.evaluate(() => document.getElementById('computer-mage').value), 'bryx');
  });
});

test('Play again after an error plays the plain game', async () => {
  const site = siteCopy({ 'bad.txt': 'wait 10\nshot pictures/duel.png\n' });
  await withPage(browser, site, '?script=bad.txt&speed=150&mute', async ({ page, downloads }) => {
    await page.click('#cover');
    await pageState(page, 'ended');
    assert.equal(await page.evaluate(() => window.vornlisk.status), 2);
    await page.click('#again');
    await pageState(page, 'running');
    assert.equal(await page.evaluate(() => location.search), '?mute');
    // The game runs: a screenshot is taken (the bad script would have
    // ended it again at once).
    await page.keyboard.press('F9');
    await downloaded(downloads, 'vornlisk-0001.png');
    assert.equal(await page.evaluate(() => window.vornlisk.state), 'running');
  });
});

test('an empty recording is not played, and says so', async () => {
  await withPage(browser, siteDir, '?mute', async ({ page }) => {
    await page.click('#cover');
    await pageState(page, 'running');
    const folder = mkdtempSync(path.join(tmpdir(), 'vornlisk-recording-'));
    for (const [name, text] of [['empty.txt', ''], ['comments.txt', '# nothing\n\n   \n']]) {
      const file = path.join(folder, name);
      writeFileSync(file, text);
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open-recording')]);
      await chooser.accept([file]);
      await page.waitForFunction(() => document.getElementById('notice').textContent !== '');
      assert.equal(await page.evaluate(() => document.getElementById('notice').textContent),
                   `${name} is empty: there is nothing to play`);
      assert.equal(await page.evaluate(() => window.vornlisk.state), 'running', 'the game goes on');
      await page.evaluate(() => (document.getElementById('notice').textContent = ''));
    }
  });
});

test('Save recording offers nothing before a game was played', async () => {
  await withPage(browser, siteDir, '?mute', async ({ page }) => {
    const disabled = () => page.evaluate(() => document.getElementById('save-recording').disabled);
    assert.equal(await disabled(), true);
    await page.evaluate(() => document.getElementById('save-recording').click());
    assert.deepEqual(await page.evaluate(() => window.vornlisk.saved), []);
    await page.click('#cover');
    await pageState(page, 'running');
    assert.equal(await disabled(), false);
  });
});
