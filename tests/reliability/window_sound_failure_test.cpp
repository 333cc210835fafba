#include <SDL.h>
#include <gtest/gtest.h>

#include "host/sdl/audio_output.h"
#include "platform/audio_mixer.h"
#include "platform/opl2.h"
#include "platform/speaker.h"
#include "reliability/scoped_environment.h"

namespace vornlisk::testing {
namespace {

constexpr std::int64_t slice_ns = 20'000'000;

// SDL's disk driver plays into a file; /dev/full refuses its first write and
// the device stops while the game is playing.
TEST(WindowSoundFailure, device_that_stops_is_given_up_with_one_line_and_the_sound_still_rendered) {
    const ScopedEnvironment driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", "/dev/full");
    Speaker speaker;
    Opl2 opl;
    opl.set_rendering(true);
    AudioMixer mixer(speaker, opl);
    std::int64_t now_ns = 0;
    ::testing::internal::CaptureStderr();
    {
        AudioOutput audio;
        ASSERT_TRUE(audio.open()) << SDL_GetError();
        for (int wait_ms = 0; audio.is_open() && wait_ms < 5000; wait_ms += 5) {
            now_ns += slice_ns;
            audio.feed(mixer, now_ns);
            SDL_Delay(5);
        }
        EXPECT_FALSE(audio.is_open()) << "the failed device is closed";
        // The tune's writes go on; they are rendered, not kept waiting.
        for (int slice = 0; slice < 100; ++slice) {
            now_ns += slice_ns;
            opl.port_out(0x228, 0xB0, now_ns);
            opl.port_out(0x229, slice % 2 ? 0x20 : 0, now_ns);
            audio.feed(mixer, now_ns);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(mixer.samples_rendered(), sample_at_ns(now_ns, AudioMixer::sample_rate));
    EXPECT_EQ(err.find("vornlisk: "), err.rfind("vornlisk: ")) << err;
    EXPECT_NE(err.find("vornlisk: the sound device failed (it stopped); playing on without sound\n"),
              std::string::npos)
        << err;
}

}  // namespace
}  // namespace vornlisk::testing
