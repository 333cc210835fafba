// The page's sound on the audio thread.
import { SampleQueue } from './sound_queue.js';

class VornliskSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { startFrames, limitFrames, record } = options.processorOptions;
    this.queue = new SampleQueue(startFrames, limitFrames);
    if (record) this.queue.record = [];
    this.port.onmessage = (event) => {
      const message = event.data;
      if (message.samples) this.queue.push(message.samples);
      if (message.silence) this.queue.pushSilence(message.silence);
      if (message.report) {
        const report = this.queue.report();
        if (message.recorded && this.queue.record) report.recorded = Int16Array.from(this.queue.record);
        this.port.postMessage(report);
      }
    };
  }

  process(inputs, outputs) {
    this.queue.pull(outputs[0][0]);
    return true;
  }
}

registerProcessor('vornlisk-sound', VornliskSound);
