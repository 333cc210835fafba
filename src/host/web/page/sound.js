// The page's sound through the Web Audio API: 48 kHz mono from the game,
// played by an AudioWorklet where the browser has one (a secure context:
// https or 127.0.0.1), else by a ScriptProcessorNode on the page's thread.
import { SampleQueue } from './sound_queue.js';

const sampleRate = 48000;
// About three frames of sound before playing starts; half a second at most.
const startFrames = 2400;
const limitFrames = 24000;

// Must be called from a click or a key: browsers start sound only then.
// With record, every sample played is kept for report(true).
export function openSound(record) {
  const context = new AudioContext({ sampleRate, latencyHint: 'interactive' });
  const pending = [];
  let send = (samples) => pending.push(samples);
  let sendSilence = (count) => pending.push(count);
  let report = async () => ({ played: 0, loud: 0, dropped: 0, starved: 0 });

  const ready = (async () => {
    if (context.audioWorklet) {
      await context.audioWorklet.addModule('sound_worklet.js');
      const node = new AudioWorkletNode(context, 'vornlisk-sound', {
        numberOfInputs: 0,
        outputChannelCount: [1],
        processorOptions: { startFrames, limitFrames, record },
      });
      node.connect(context.destination);
      send = (samples) => node.port.postMessage({ samples }, [samples.buffer]);
      sendSilence = (silence) => node.port.postMessage({ silence });
      const replies = [];
      node.port.onmessage = (event) => replies.shift()(event.data);
      report = (recorded) =>
        new Promise((resolve) => {
          replies.push(resolve);
          node.port.postMessage({ report: true, recorded });
        });
    } else {
      const queue = new SampleQueue(startFrames, limitFrames);
      if (record) queue.record = [];
      const node = context.createScriptProcessor(1024, 0, 1);
      node.onaudioprocess = (event) => queue.pull(event.outputBuffer.getChannelData(0));
      node.connect(context.destination);
      send = (samples) => queue.push(samples);
      sendSilence = (count) => queue.pushSilence(count);
      report = async (recorded) => {
        const result = queue.report();
        if (recorded && queue.record) result.recorded = Int16Array.from(queue.record);
        return result;
      };
    }
    for (const item of pending.splice(0)) typeof item === 'number' ? sendSilence(item) : send(item);
  })();

  return {
    ready,
    kind: context.audioWorklet ? 'AudioWorklet' : 'ScriptProcessorNode',
    play: (samples) => send(samples),
    playSilence: (count) => sendSilence(count),
    report: (recorded) => report(recorded),
    suspend: () => context.suspend(),
    resume: () => context.resume(),
  };
}
