/*
 * Decides, in frames and without touching the device, how a batch of new samples joins the queue.
 * AudioQueueKeeper finds where the sound starts and sets the limit, then plan_audio_queue works
 * out silence and drops from it.
 */
#include "host/sdl/audio_queue_plan.h"

#include <algorithm>

namespace vornlisk {

AudioQueuePlan plan_audio_queue(std::size_t queued_frames, std::size_t new_frames, std::size_t buffer_frames,
                                std::size_t limit_frames) {
    AudioQueuePlan plan;
    if (queued_frames == 0 && new_frames > 0) plan.silence_frames = buffer_frames;
    const std::size_t limit = limit_frames > 0 ? limit_frames : AudioQueuePlan::max_buffers * buffer_frames;
    const std::size_t total = queued_frames + plan.silence_frames + new_frames;
    // What is already queued cannot be taken back, so at most the new frames go. With 700 queued,
    // 200 new and a limit of 768, 132 are dropped.
    if (total > limit) plan.dropped_frames = std::min(new_frames, total - limit);
    return plan;
}

AudioQueuePlan AudioQueueKeeper::plan(std::size_t queued_frames, std::span<const std::int16_t> new_samples,
                                      std::size_t buffer_frames, bool after_sleep) {
    const auto sound =
        std::find_if(new_samples.begin(), new_samples.end(), [](std::int16_t s) { return s != 0; });
    const auto silent_start = static_cast<std::size_t>(sound - new_samples.begin());
    std::size_t skipped = 0;
    if (sound == new_samples.end()) {
        // A wholly silent or empty batch ends the longer limit.
        limit_frames_ = 0;
    } else if (after_sleep && queued_frames == 0) {
        skipped = silent_start;
        // With a buffer of 256 and 1000 samples whose sound starts at 300, the limit is 256 + 700
        // = 956 and nothing is dropped.
        const std::size_t whole = buffer_frames + std::min(new_samples.size() - skipped, late_sound_frames);
        limit_frames_ = std::max(whole, AudioQueuePlan::max_buffers * buffer_frames);
    }
    AudioQueuePlan planned =
        plan_audio_queue(queued_frames, new_samples.size() - skipped, buffer_frames, limit_frames_);
    planned.skipped_frames = skipped;
    return planned;
}

}  // namespace vornlisk
