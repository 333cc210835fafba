#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/sdl/audio_queue_plan.h"

namespace vornlisk {

class AudioMixer;

// The one sound device: 48000 Hz, 16-bit mono, a buffer of at most 512
// frames, fed from the machine's mixer at the pacing points.
class AudioOutput {
public:
    static constexpr int wanted_buffer_frames = 256;

    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    ~AudioOutput();

    // Opens the default device; on failure writes one warning line and the
    // game goes on without sound.
    bool open();
    bool is_open() const { return device_ != 0; }
    int buffer_frames() const { return buffer_frames_; }

    // 0 to 100: how loud the device plays the game's sound.
    void set_volume(int percent) { volume_percent_ = percent; }

    // Queues the sound of the virtual time up to now; after_sleep: the host
    // slept since the last feed, the game standing still meanwhile. Whether
    // anything but silence came.
    bool feed(AudioMixer& mixer, std::int64_t now_ns, bool after_sleep = false);
    // Renders the sound up to now and drops it, with what is queued: the
    // game runs faster than it can be heard. The next feed starts afresh.
    void skip(AudioMixer& mixer, std::int64_t now_ns);
    // A paused device keeps its queue and plays it on when resumed.
    void set_paused(bool paused);
    // Lets what is queued play out, for at most a moment.
    void drain();

private:
    // One warning line, then silence.
    void give_up(const char* reason);

    SDL_AudioDeviceID device_ = 0;
    bool failed_ = false;
    int buffer_frames_ = 0;
    int volume_percent_ = 100;
    std::vector<std::int16_t> samples_;
    AudioQueueKeeper queue_;
};

}  // namespace vornlisk
