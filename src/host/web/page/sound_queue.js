// The samples on their way to the speakers: a ring of 16-bit samples that
// the game fills once a frame and the audio thread empties a block at a time.
// Playing starts (and starts again after running dry) once a little is
// queued, so that the blocks of one frame keep it going until the next; a
// queue that grows too long loses its oldest samples rather than lag behind.
export class SampleQueue {
  constructor(startFrames, limitFrames) {
    this.ring = new Int16Array(limitFrames);
    this.start = startFrames;
    this.head = 0;
    this.count = 0;
    this.playing = false;
    this.played = 0;     // samples taken from the queue
    this.loud = 0;       // of those, samples that are not silent
    this.dropped = 0;
    this.starved = 0;    // silent samples played while the queue was dry
    this.record = null;  // when set, a copy of every sample played from the queue
  }

  push(samples) {
    for (let i = 0; i < samples.length; ++i) {
      if (this.count === this.ring.length) {
        this.head = (this.head + 1) % this.ring.length;
        --this.count;
        ++this.dropped;
      }
      this.ring[(this.head + this.count) % this.ring.length] = samples[i];
      ++this.count;
    }
  }

  // Silence that the game sends as a count. Queued behind sound, it is
  // played; when the queue has run dry, the speakers have been silent that
  // long already and it is passed over, counted (and kept) as played.
  pushSilence(count) {
    if (this.playing || this.count > 0) {
      this.push(new Int16Array(count));
      return;
    }
    this.played += count;
    if (this.record) for (let i = 0; i < count; ++i) this.record.push(0);
  }

  // Fills out (floats from -1 to 1) with the next samples, or silence.
  pull(out) {
    if (!this.playing && this.count >= this.start) this.playing = true;
    let i = 0;
    if (this.playing) {
      const taken = Math.min(out.length, this.count);
      for (; i < taken; ++i) {
        const sample = this.ring[this.head];
        this.head = (this.head + 1) % this.ring.length;
        out[i] = sample / 32768;
        if (sample !== 0) ++this.loud;
        if (this.record) this.record.push(sample);
      }
      this.count -= taken;
      this.played += taken;
      if (this.count === 0) this.playing = false;
    }
    this.starved += out.length - i;
    out.fill(0, i);
  }

  report() {
    return { played: this.played, loud: this.loud, dropped: this.dropped, starved: this.starved };
  }
}
