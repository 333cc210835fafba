#pragma once

#include <cstddef>

namespace vornlisk {

// How new samples go into the sound device's queue so that the delay stays
// short: an empty queue (at the start or after the game fell behind) is
// first given one buffer of silence, so that the device does not run dry
// between two pacing points; samples that would make the queue longer than
// max_buffers buffers are dropped rather than let the delay grow.
struct AudioQueuePlan {
    static constexpr std::size_t max_buffers = 3;

    std::size_t silence_frames = 0;  // to queue before the new samples
    std::size_t dropped_frames = 0;  // the oldest of the new samples, left out
};

AudioQueuePlan plan_audio_queue(std::size_t queued_frames, std::size_t new_frames, std::size_t buffer_frames);

}  // namespace vornlisk
