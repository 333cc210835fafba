/*
 * Plays the mixer's sound through an SDL device that is fed by queueing rather than by a callback.
 * Once open has succeeded, each feed renders the samples up to the given time, asks the queue
 * keeper how much silence to put before them and how many to leave out, scales the rest and queues
 * it. A zero device_ stands for no device, and failed_ marks one that was lost while playing,
 * after which rendering goes on without output.
 */
#include "host/sdl/audio_output.h"

#include <algorithm>
#include <cstdio>

#include "host/sdl/alsa_messages.h"
#include "host/sdl/sample_volume.h"
#include "platform/audio_mixer.h"

namespace vornlisk {

namespace {
// With one channel a frame is a single 16-bit sample, so 1024 bytes in SDL's queue are 512 frames.
constexpr std::uint32_t frame_bytes = sizeof(std::int16_t);
constexpr std::uint32_t drain_limit_ms = 200;
}  // namespace

AudioOutput::~AudioOutput() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
}

bool AudioOutput::open() {
    silence_alsa_messages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "vornlisk: no sound (%s); playing on without it\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = AudioMixer::sample_rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = wanted_buffer_frames;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "vornlisk: no sound (%s); playing on without it\n", SDL_GetError());
        return false;
    }
    buffer_frames_ = obtained.samples;
    // SDL opens a device paused; without this the queue would fill and nothing would play.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool AudioOutput::feed(AudioMixer& mixer, std::int64_t now_ns, bool after_sleep) {
    // A device that was never opened renders nothing at all; one that failed later passes this
    // line and still renders.
    if (device_ == 0 && !failed_) return false;
    // Rendered on after a failure, so that the synthesiser's queue of
    // writes waiting for their sample does not grow for ever.
    samples_.clear();
    mixer.render_until(now_ns, samples_);
    // Judged before the volume is applied, so sound counts as heard even at volume 0.
    const bool heard = std::any_of(samples_.begin(), samples_.end(), [](std::int16_t s) { return s != 0; });
    if (device_ == 0) return heard;
    // A device that fails while playing stops; queueing to it still succeeds.
    if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
        give_up("it stopped");
        return heard;
    }
    // The plan counts in frames, SDL in bytes, hence the division here and the multiplications
    // below.
    const AudioQueuePlan plan =
        queue_.plan(SDL_GetQueuedAudioSize(device_) / frame_bytes, samples_, buffer_frames_, after_sleep);
    // Queued ahead of the samples, since SDL plays the queue in order.
    if (plan.silence_frames > 0) {
        const std::vector<std::int16_t> silence(plan.silence_frames, 0);
        SDL_QueueAudio(device_, silence.data(), static_cast<std::uint32_t>(silence.size() * frame_bytes));
    }
    scale_volume(samples_, volume_percent_);
    // What is left out comes off the front, so the newest samples are kept. With an empty queue, a
    // buffer of 256 and 2000 new samples after a stall, 256 frames of silence go in, 1488 samples
    // are dropped and 512 queued: 768 in all.
    const std::size_t first = plan.skipped_frames + plan.dropped_frames;
    const std::size_t kept = samples_.size() - first;
    if (kept > 0 &&
        SDL_QueueAudio(device_, samples_.data() + first, static_cast<std::uint32_t>(kept * frame_bytes)) != 0)
        give_up(SDL_GetError());
    return heard;
}

void AudioOutput::skip(AudioMixer& mixer, std::int64_t now_ns) {
    // The mixer is still rendered so that its time moves on; clearing the queue makes the next
    // feed with samples begin with a buffer of silence.
    if (device_ == 0 && !failed_) return;
    samples_.clear();
    mixer.render_until(now_ns, samples_);
    if (device_ != 0) SDL_ClearQueuedAudio(device_);
}

void AudioOutput::set_paused(bool paused) {
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

// Prints before closing, as later SDL calls may overwrite the text SDL_GetError returned. Zeroing
// device_ keeps the destructor and the other methods off the closed device.
void AudioOutput::give_up(const char* reason) {
    std::fprintf(stderr, "vornlisk: the sound device failed (%s); playing on without sound\n", reason);
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    failed_ = true;
}

void AudioOutput::drain() {
    const std::uint32_t start = SDL_GetTicks();
    // The unsigned difference stays right when SDL_GetTicks wraps round. A paused device does not
    // empty its queue, so there the time limit ends the wait.
    while (device_ != 0 && SDL_GetQueuedAudioSize(device_) > 0 && SDL_GetTicks() - start < drain_limit_ms)
        SDL_Delay(1);
}

}  // namespace vornlisk
