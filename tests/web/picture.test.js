// The page against the headless game: the same input at the same virtual
// times gives the same pictures, pixel for pixel.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serve, launch, openPage, siteCopy, siteDir, downloaded, headlessRun } from './support.js';
import { decodePng } from './png.js';

let browser;
before(async () => (browser = await launch()));
after(async () => browser && (await browser.close()));

// Plays a script in the page (started by a click on the cover, as a player
// would) and in the headless game; returns both runs' shots of each name.
async function bothRuns(scriptText, shots, query = '', headlessArgs = []) {
  const server = await serve(siteCopy({ 'play.txt': scriptText }));
  try {
    const { page, downloads } = await openPage(browser, `${server.url}?script=play.txt${query}`);
    await page.click('#cover');
    const pageShots = [];
    for (const name of shots) pageShots.push(decodePng(await downloaded(downloads, name)));
    const { folder } = headlessRun(scriptText, headlessArgs);
    return shots.map((name, i) => [name, pageShots[i], decodePng(readFileSync(path.join(folder, name)))]);
  } finally {
    server.close();
  }
}

function assertSamePicture(name, shown, expected) {
  assert.equal(`${shown.width}x${shown.height}`, `${expected.width}x${expected.height}`, name);
  assert.ok(shown.rgb.equals(expected.rgb), `${name}: the page's picture differs from the headless one`);
}

test('the title screen after the cover click equals the headless picture at the same virtual time', async () => {
  for (const [name, shown, expected] of await bothRuns('wait 10000\nshot title.png\n', ['title.png']))
    assertSamePicture(name, shown, expected);
});

test('a scripted duel casts, and every shot equals the headless run of the same script', async () => {
  const script = [
    'wait 15000',
    'mouse 300 90 1',
    'wait 100',
    'mouse 300 90 0',
    'wait 2500',
    'shot duel-start.png',
    'key Right',
    'key 6',
    'wait 200',
    'key z',
    'key 5',
    'wait 300',
    'shot duel-casts.png',
    'key a',
    'key 0',
    'wait 100',
    'key z',
    'key 5',
    'wait 600',
    'shot duel-later.png',
  ].join('\n');
  const runs = await bothRuns(script, ['duel-start.png', 'duel-casts.png', 'duel-later.png']);
  for (const [name, shown, expected] of runs) assertSamePicture(name, shown, expected);
  const [[, start], [, casts]] = runs;
  assert.equal(`${start.width}x${start.height}`, '320x200', 'the duel is in the 320x200 mode');
  assert.ok(!start.rgb.equals(casts.rgb), 'the casts changed the arena');
});

test('at another speed the page takes the same pictures as the headless game at that speed', async () => {
  for (const [name, shown, expected] of await bothRuns('wait 4000\nshot intro.png\n', ['intro.png'], '&speed=40', [
    '--speed',
    '40',
  ]))
    assertSamePicture(name, shown, expected);
});

test('Open recording plays the chosen script in place of the running game', async () => {
  const server = await serve(siteDir);
  try {
    const { page, downloads } = await openPage(browser, `${server.url}?mute`);
    await page.click('#cover');
    const chosen = path.join(mkdtempSync(path.join(tmpdir(), 'vornlisk-recording-')), 'duel.txt');
    const script = 'wait 9000\nshot opened.png\n';
    writeFileSync(chosen, script);
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open-recording')]);
    await chooser.accept([chosen]);
    const shown = decodePng(await downloaded(downloads, 'opened.png'));
    const expected = decodePng(readFileSync(path.join(headlessRun(script).folder, 'opened.png')));
    assertSamePicture('opened.png', shown, expected);
  } finally {
    server.close();
  }
});
