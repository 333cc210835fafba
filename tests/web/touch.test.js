// The page on a phone, with touch emulation: the six on-screen controls lie
// inside the viewport and off the picture, which keeps 4:3 and is the top
// element all over itself; a tap on the picture clicks New Game, a finger
// held on Left moves KALDREN step after step until it lets go, and Cast
// launches his spell, as a headless replay of the page's recording shows.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import {
  serve,
  launch,
  openPage,
  downloaded,
  headlessRun,
  soundAfter,
  soundPlayed,
  recordedLines,
  pointOver,
  siteDir,
} from './support.js';
import { decodePng } from './png.js';

let browser;
before(async () => (browser = await launch()));
after(async () => browser && (await browser.close()));

const labels = ['Up', 'Down', 'Left', 'Right', 'Cast', 'Next spell'];
const phone = (width, height) => ({ width, height, hasTouch: true, isMobile: true });

// Where the controls and the picture are, and which element is on top at
// points all over the picture.
async function layoutOf(page) {
  return page.evaluate((names) => {
    const box = (element) => {
      const { left, top, right, bottom, width, height } = element.getBoundingClientRect();
      return { left, top, right, bottom, width, height };
    };
    const canvas = document.getElementById('picture');
    const picture = box(canvas);
    const covered = [];
    for (let i = 0; i <= 6; ++i)
      for (let j = 0; j <= 6; ++j) {
        const x = picture.left + 1 + ((picture.width - 2) * i) / 6;
        const y = picture.top + 1 + ((picture.height - 2) * j) / 6;
        const top = document.elementFromPoint(x, y);
        if (top !== canvas) covered.push(`${Math.round(x)},${Math.round(y)}: ${top && (top.id || top.tagName)}`);
      }
    return {
      viewport: { width: innerWidth, height: innerHeight },
      picture,
      rendering: getComputedStyle(canvas).imageRendering,
      controls: names.map((name) => [name, document.querySelectorAll(`[aria-label="${name}"]`).length,
        box(document.querySelector(`[aria-label="${name}"]`))]),
      covered,
    };
  }, labels);
}

function assertLayout({ viewport, picture, rendering, controls, covered }, name) {
  assert.ok(Math.abs(picture.width / picture.height - 4 / 3) < 0.01, `${name}: the picture is ${picture.width}x${picture.height}`);
  assert.ok(picture.width >= 300, `${name}: the picture is only ${picture.width} wide`);
  assert.ok(['pixelated', 'crisp-edges'].includes(rendering), `${name}: the picture is scaled smoothly (${rendering})`);
  for (const [label, count, rect] of controls) {
    assert.equal(count, 1, `${name}: ${count} controls named ${label}`);
    assert.ok(rect.width >= 40 && rect.height >= 40, `${name}: ${label} is ${rect.width}x${rect.height}`);
    assert.ok(rect.left >= 0 && rect.top >= 0 && rect.right <= viewport.width && rect.bottom <= viewport.height,
      `${name}: ${label} lies outside the viewport: ${JSON.stringify(rect)}`);
    const overlaps = rect.left < picture.right && picture.left < rect.right && rect.top < picture.bottom && picture.top < rect.bottom;
    assert.ok(!overlaps, `${name}: ${label} lies over the picture`);
  }
  assert.deepEqual(covered, [], `${name}: something lies over the picture`);
}

async function centreOf(page, selector) {
  return page.$eval(selector, (element) => {
    const rect = element.getBoundingClientRect();
    return [rect.left + rect.width / 2, rect.top + rect.height / 2];
  });
}

async function tap(page, selector) {
  const [x, y] = await centreOf(page, selector);
  await page.touchscreen.tap(x, y);
}

// Until the page has recorded `line` `count` times.
async function untilRecorded(page, line, count) {
  while ((await recordedLines(page, line)) < count) await new Promise((resolve) => setTimeout(resolve, 50));
}

// From the cover into the duel: a tap on the cover, one on New Game once
// the title tune is over, and the duel's first 2.5 s.
async function startDuel(page) {
  await tap(page, '#cover');
  await soundAfter(page, 15.5);
  const [x, y] = await pointOver(page, 300, 90);
  await page.touchscreen.tap(x, y);
  await page.waitForFunction(() => window.vornlisk.scene === 'duel', { timeout: 0 });
  await soundAfter(page, (await soundPlayed(page)) + 2.5);
}

// A finger on Left until the page has recorded `line` `count` times.
async function holdLeft(page, line, count) {
  const [x, y] = await centreOf(page, '[aria-label="Left"]');
  await page.touchscreen.touchStart(x, y);
  await untilRecorded(page, line, count);
  await page.touchscreen.touchEnd();
}

for (const [width, height] of [[390, 844], [844, 390]]) {
  test(`in ${width}x${height} the six controls are in the viewport and nothing lies over the 4:3 picture`, async () => {
    const server = await serve(siteDir);
    try {
      const { page } = await openPage(browser, `${server.url}?mute`, { viewport: phone(width, height) });
      assert.ok(await page.evaluate(() => document.body.classList.contains('touch')), 'no touch controls on a touch screen');
      await tap(page, '#cover');
      await page.waitForFunction(() => window.vornlisk.state === 'running');
      assertLayout(await layoutOf(page), `${width}x${height}`);
      await page.setViewport(phone(height, width));  // the phone turned over
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assertLayout(await layoutOf(page), `turned to ${height}x${width}`);
    } finally {
      server.close();
    }
  });
}

test('a tap on New Game starts the duel, a held Left moves KALDREN until let go, and Cast launches a spell', async () => {
  const server = await serve(siteDir);
  try {
    const { page, downloads } = await openPage(browser, server.url, { viewport: phone(390, 844) });
    await startDuel(page);

    await holdLeft(page, 'key Left', 4);
    await soundAfter(page, (await soundPlayed(page)) + 0.3);
    const steps = await recordedLines(page, 'key Left');
    await soundAfter(page, (await soundPlayed(page)) + 1.5);
    assert.equal(await recordedLines(page, 'key Left'), steps, 'KALDREN went on moving after the finger let go');

    await tap(page, '[aria-label="Cast"]');
    await untilRecorded(page, 'key z', 1);
    await soundAfter(page, (await soundPlayed(page)) + 0.4);
    await tap(page, '#screenshot');
    const shown = decodePng(await downloaded(downloads, 'vornlisk-0001.png'));
    const recording = await page.evaluate(() => window.vornlisk.recording());
    assert.equal(recording.match(/^key z$/gm).length, 1, 'one tap on Cast is one cast');

    const replay = headlessRun(recording);
    const replayed = decodePng(readFileSync(path.join(replay.folder, 'vornlisk-0001.png')));
    assert.equal(`${shown.width}x${shown.height}`, '320x200');
    assert.ok(shown.rgb.equals(replayed.rgb), "the page's picture differs from the replay's");
    // The same session with only the first Left, and without the cast.
    let first = true;
    const oneStep = recording.replace(/^key Left$/gm, (line) => (first ? ((first = false), line) : '# one step only'));
    const stepped = decodePng(readFileSync(path.join(headlessRun(oneStep).folder, 'vornlisk-0001.png')));
    assert.ok(!stepped.rgb.equals(shown.rgb), 'the held Left moved KALDREN no further than one step');
    const uncast = decodePng(readFileSync(path.join(headlessRun(recording.replace(/^key z$/m, '# no cast')).folder, 'vornlisk-0001.png')));
    assert.ok(!uncast.rgb.equals(shown.rgb), 'Cast launched no spell');
  } finally {
    server.close();
  }
});

test('against a computer KALDREN the held Left moves BRYX', async () => {
  const server = await serve(siteDir);
  try {
    const { page } = await openPage(browser, `${server.url}?computer=kaldren`, { viewport: phone(844, 390) });
    await startDuel(page);
    await holdLeft(page, 'key 4', 2);
  } finally {
    server.close();
  }
});

test('the controls steer BRYX against a computer KALDREN, the room side online, KALDREN otherwise', async () => {
  const [K, B] = [0, 1];
  const cases = [
    [{}, { controls: K, pads: [K, B] }],
    [{ computer: 'none' }, { controls: K, pads: [K, B] }],
    [{ computer: 'both' }, { controls: K, pads: [K, B] }],
    [{ computer: 'kaldren' }, { controls: B, pads: [B, B] }],
    [{ computer: 'bryx' }, { controls: K, pads: [K, K] }],
    [{ roomSide: 'host' }, { controls: K, pads: [K, K] }],
    [{ roomSide: 'joiner' }, { controls: B, pads: [B, B] }],
  ];
  const server = await serve(siteDir);
  try {
    const { page } = await openPage(browser, `${server.url}?mute`);
    const steered = await page.evaluate(async (players) => {
      const { steering } = await import('./controls.js');
      return players.map((who) => steering(who));
    }, cases.map(([players]) => players));
    cases.forEach(([players, expected], i) => assert.deepEqual(steered[i], expected, JSON.stringify(players)));
  } finally {
    server.close();
  }
});
