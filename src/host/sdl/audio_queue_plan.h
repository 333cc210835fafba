#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vornlisk {

// How new samples go into the sound device's queue so that the delay stays
// short: an empty queue (at the start or after the game fell behind) is
// first given one buffer of silence, so that the device does not run dry
// between two pacing points; samples that would make the queue longer than
// max_buffers buffers (or limit_frames, when given) are dropped rather than
// let the delay grow.
struct AudioQueuePlan {
    static constexpr std::size_t max_buffers = 3;

    std::size_t skipped_frames = 0;  // the first of the new samples, left out before anything else
    std::size_t silence_frames = 0;  // to queue before the new samples
    std::size_t dropped_frames = 0;  // the oldest of the new samples after the skipped ones, left out
};

AudioQueuePlan plan_audio_queue(std::size_t queued_frames, std::size_t new_frames, std::size_t buffer_frames,
                                std::size_t limit_frames = 0);

// Plans feed after feed, remembering what a sleep of the host left. While the
// host slept the game stood still and the device ran dry; the samples of the
// catching up are that stillness and whatever sound began at its end. The
// stillness is left out and the sound is queued from its start, even where
// that makes the queue longer than usual; the queue may stay that long while
// the sound goes on, and comes back to its usual length in the next silence.
class AudioQueueKeeper {
public:
    // A sound that began while the host slept is queued whole up to this
    // many frames (100 ms at 48000 Hz), the rest of it as after a stall.
    static constexpr std::size_t late_sound_frames = 4800;

    AudioQueuePlan plan(std::size_t queued_frames, std::span<const std::int16_t> new_samples,
                        std::size_t buffer_frames, bool after_sleep);

private:
    std::size_t limit_frames_ = 0;  // 0: the usual limit
};

}  // namespace vornlisk
