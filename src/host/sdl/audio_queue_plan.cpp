#include "host/sdl/audio_queue_plan.h"

#include <algorithm>

namespace vornlisk {

AudioQueuePlan plan_audio_queue(std::size_t queued_frames, std::size_t new_frames,
                                std::size_t buffer_frames) {
    AudioQueuePlan plan;
    if (queued_frames == 0 && new_frames > 0) plan.silence_frames = buffer_frames;
    const std::size_t limit = AudioQueuePlan::max_buffers * buffer_frames;
    const std::size_t total = queued_frames + plan.silence_frames + new_frames;
    if (total > limit) plan.dropped_frames = std::min(new_frames, total - limit);
    return plan;
}

}  // namespace vornlisk
