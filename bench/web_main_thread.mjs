// How busy the page keeps the browser's main thread, in headless Chromium:
// 10 s idle in the menu and 10 s of a duel of constant casting (KALDREN
// casts, and BRYX takes his hit points back with "-" so that it never ends),
// as the share of wall time that the page's main-thread tasks took
// (Chromium's TaskDuration). Needs build-web/site and tests/web/node_modules
// (bash scripts/setup.sh web-test makes both).
//   node bench/web_main_thread.mjs
import { serve, launch, openPage, siteCopy } from '../tests/web/support.js';

const span_ms = 10000;
const casting = ['wait 27000', 'mouse 300 90 1', 'wait 100', 'mouse 300 90 0', 'wait 2000'];
for (let i = 0; i < 400; ++i) casting.push('key z', 'key -', 'wait 100');

async function taskSeconds(session) {
  const { metrics } = await session.send('Performance.getMetrics');
  return metrics.find((metric) => metric.name === 'TaskDuration').value;
}

async function busyShare(page, session) {
  const tasks = await taskSeconds(session);
  const start = performance.now();
  await new Promise((resolve) => setTimeout(resolve, span_ms));
  return (await taskSeconds(session) - tasks) / ((performance.now() - start) / 1000);
}

const server = await serve(siteCopy({ 'casting.txt': casting.join('\n') + '\n' }));
const browser = await launch();
try {
  const menu = await openPage(browser, server.url + '?script=casting.txt');
  const session = await menu.page.createCDPSession();
  await session.send('Performance.enable');
  await menu.page.click('#cover');
  // The title tune ends at 14 s; the menu waits from then until the click at 27 s.
  await new Promise((resolve) => setTimeout(resolve, 15000));
  const inMenu = await busyShare(menu.page, session);
  await menu.page.waitForFunction(() => document.getElementById('picture').width === 320, { timeout: 0 });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const inDuel = await busyShare(menu.page, session);
  const pct = (share) => `${(share * 100).toFixed(1)}%`;
  console.log(`Page main thread, idle in the menu: ${pct(inMenu)} of wall time (target: at most 2%)`);
  console.log(`Page main thread, duel of constant casting: ${pct(inDuel)} of wall time (target: at most 4%)`);
} finally {
  await browser.close();
  server.close();
}
