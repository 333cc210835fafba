// The page's queue of samples on their way to the speakers, without a
// browser: silence sent as a count is played behind sound and passed over
// (counted and kept as played) once the queue has run dry.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SampleQueue } from '../../src/host/web/page/sound_queue.js';

const tone = (count, value = 1000) => new Int16Array(count).fill(value);

// Pulls blocks of 128 until the queue is dry; gives what the speakers got.
function drain(queue) {
  const heard = [];
  do {
    const block = new Float32Array(128);
    queue.pull(block);
    heard.push(...Array.from(block, (sample) => Math.round(sample * 32768)));
  } while (queue.count > 0);
  return heard;
}

test('silence sent as a count keeps its place behind sound and is passed over on a dry queue', () => {
  const cases = [
    // Behind a tone still queued: the gap is heard, and the next tone after it.
    { name: 'behind sound', before: 300, silence: 200, after: 100, gapFrom: 200, gapTo: 200 },
    // The queue ran dry first: the gap went by as the speakers' own silence;
    // only the rest of the last block is silent before the next tone.
    { name: 'after running dry', before: 300, drainFirst: true, silence: 200, after: 300, gapFrom: 0, gapTo: 127 },
  ];
  for (const c of cases) {
    const queue = new SampleQueue(256, 24000);
    queue.record = [];
    queue.push(tone(c.before));
    let heard = [];
    if (c.drainFirst) heard = drain(queue);
    queue.pushSilence(c.silence);
    queue.push(tone(c.after, 2000));
    heard = heard.concat(drain(queue));
    const afterFirstTone = heard.slice(heard.lastIndexOf(1000) + 1);
    const gap = afterFirstTone.findIndex((sample) => sample === 2000);
    assert.ok(gap >= c.gapFrom && gap <= c.gapTo, `${c.name}: a gap of ${gap} samples before the second tone`);
    // Every sample the game sent is recorded in order, the passed-over ones too.
    const expected = [...tone(c.before), ...new Int16Array(c.silence), ...tone(c.after, 2000)];
    assert.deepEqual(queue.record, expected, c.name);
    assert.equal(queue.played, expected.length, c.name);
    assert.equal(queue.dropped, 0, c.name);
  }
});
