// The window host sleeps while the game is still, in virtual time: a test
// clock stands for the wall clock and moves only while the host sleeps or
// waits for an event, and the window's events are put in SDL's queue when
// that clock reaches their wall time.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "host/common/shot_folder.h"
#include "host/net/lockstep.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/audio_queue_plan.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/window_view.h"
#include "platform/audio_mixer.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/opl2.h"
#include "platform/speaker.h"
#include "reliability/sanitizer_build.h"
#include "support/own_display.h"
#include "support/run_program.h"

namespace vornlisk {
namespace {

constexpr std::int64_t ms = 1'000'000;

// The wall clock of a test: its time moves by the host's sleeps and waits
// alone, as if the game's own work took no time.
class TestClock : public WindowClock {
public:
    std::int64_t now_ns() override { return wall_ns_; }
    void sleep(std::int64_t ns) override { move_to(wall_ns_ + ns); }
    void wait_for_event(std::int64_t longest_ns) override {
        waits.push_back(wall_ns_);
        // The process is stopped during the first wait from then on.
        if (stall_ && wall_ns_ >= stall_->first) {
            wall_ns_ += stall_->second;
            stall_.reset();
        }
        // SDL's wait returns at once while an event waits in its queue.
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
        const std::int64_t until = wall_ns_ + longest_ns;
        move_to(events_.empty() ? until : std::min(until, events_.begin()->first));
    }

    // A key goes down at this wall time and up 40 ms later.
    void key_at(std::int64_t wall_ns, SDL_Scancode scancode, SDL_Keycode sym) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = sym;
        events_.emplace(wall_ns, event);
        event.type = SDL_KEYUP;
        events_.emplace(wall_ns + 40 * ms, event);
    }
    // The first wait at or after this wall time lasts that much longer.
    void stall_at(std::int64_t wall_ns, std::int64_t stall_ns) { stall_.emplace(wall_ns, stall_ns); }
    bool waited_between(std::int64_t from_ns, std::int64_t to_ns) const {
        return std::any_of(waits.begin(), waits.end(),
                           [&](std::int64_t at) { return at >= from_ns && at < to_ns; });
    }

    std::vector<std::int64_t> waits;  // the wall times the host began to wait for an event

private:
    void move_to(std::int64_t wall_ns) {
        wall_ns_ = wall_ns;
        while (!events_.empty() && events_.begin()->first <= wall_ns_) {
            SDL_PushEvent(&events_.begin()->second);
            events_.erase(events_.begin());
        }
    }
    std::int64_t wall_ns_ = 0;
    std::multimap<std::int64_t, SDL_Event> events_;
    std::optional<std::pair<std::int64_t, std::int64_t>> stall_;
};

// Stands for the other side of a network game, which has no input of its
// own: it answers at once whatever this side says, so that the lockstep
// never waits.
class MirrorLink : public NetLink {
public:
    void send(const Message& message) override {
        if (const Inputs* inputs = std::get_if<Inputs>(&message))
            incoming_.push_back(Event{Event::Kind::Received, Inputs{inputs->through_ms, {}}, {}});
        else if (std::holds_alternative<StateHash>(message))
            incoming_.push_back(Event{Event::Kind::Received, message, {}});
    }
    Event receive(int) override {
        if (incoming_.empty()) return Event{};
        Event event = incoming_.front();
        incoming_.pop_front();
        return event;
    }
    int round_trip_ms() const override { return 0; }
    int round_trip_variance_ms() const override { return 0; }
    void close() override {}
    void close_now() override {}

private:
    std::deque<Event> incoming_;
};

// A window under Xvfb with the window host on a test clock.
class IdleWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The X11 and GL libraries keep memory until exit, which a sanitizer
        // build would report as ours: windows are tested in the plain build.
        if (testing::built_with_address_sanitizer()) GTEST_SKIP() << "a window test, for the plain build";
        if (display_.name().empty()) GTEST_SKIP() << "no Xvfb";
        setenv("DISPLAY", display_.name().c_str(), 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        sdl_started_ = true;
        ASSERT_EQ(view_.emplace().open({1, false, false}), "");
        ASSERT_EQ(shots_.open(folder_.path()), "");
    }
    void TearDown() override {
        view_.reset();
        if (sdl_started_) SDL_Quit();
    }

    // Runs a game of poll_key passes (250 us each) for a span of virtual
    // time, with something drawn at each of the given virtual times; gives
    // the virtual times the keys were read at.
    std::vector<std::int64_t> run_polling_game(SdlHost& window, std::int64_t virtual_ns,
                                               std::vector<std::int64_t> draw_at_ns = {}) {
        Machine machine(window, MachineOptions{});
        MachineScope scope(machine);
        std::vector<std::int64_t> keys_read;
        while (machine.clock.now_ns() < virtual_ns) {
            if (!poll_key().empty()) keys_read.push_back(machine.clock.now_ns());
            // The game never runs ahead of the wall clock (virtual 250 us at
            // wall 0) by more than the pacer's millisecond and a pass.
            const std::int64_t ahead_ns = machine.clock.now_ns() - clock_.now_ns() - 250'000;
            if (ahead_ns > WallPacer::ahead_allowance_ns + 250'000) {
                ADD_FAILURE() << "ahead of the wall clock by " << ahead_ns << " ns at "
                              << machine.clock.now_ns();
                break;
            }
            if (!draw_at_ns.empty() && machine.clock.now_ns() >= draw_at_ns.front()) {
                set_cursor(1, 1);
                print_text(std::string(1, static_cast<char>('A' + draw_at_ns.size())));
                draw_at_ns.erase(draw_at_ns.begin());
            }
        }
        return keys_read;
    }

    testing::OwnDisplay display_;
    bool sdl_started_ = false;
    std::optional<WindowView> view_;
    AudioOutput audio_;
    testing::TempFolder folder_;
    ShotFolder shots_;
    const Settings settings_;
    TestClock clock_;
};

TEST_F(IdleWindow, keys_pressed_while_the_host_sleeps_take_effect_at_the_virtual_time_of_their_wall_time) {
    SdlHost window(*view_, audio_, shots_, nullptr, nullptr, settings_, nullptr, nullptr, clock_);
    // The clocks agree at the first pacing point: virtual 250 us at wall 0.
    // The presses fall at every phase of the host's sleeps and looks: each
    // 0.7 ms later after the last than the one before.
    std::vector<std::int64_t> pressed_at;
    for (std::int64_t wall = 3'000'400'000, gap = 300 * ms; wall < 14'500 * ms; wall += gap, gap += 700'000)
        pressed_at.push_back(wall);
    for (const std::int64_t wall : pressed_at) clock_.key_at(wall, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    const std::vector<std::int64_t> read = run_polling_game(window, 15'000 * ms);

    ASSERT_EQ(read.size(), pressed_at.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const std::int64_t virtual_of_wall = pressed_at[i] + 250'000;
        // As without the sleeps: seen at the next look at the window (a
        // millisecond of the pacer's apart at most), delivered at the next
        // whole virtual millisecond, read at the next pass.
        EXPECT_GE(read[i], virtual_of_wall) << "key " << i;
        EXPECT_LE(read[i], virtual_of_wall + 2 * ms + 500'000) << "key " << i;
        // The host was asleep when the key came.
        EXPECT_TRUE(clock_.waited_between(pressed_at[i] - IdleWatch::longest_idle_ns, pressed_at[i]))
            << "key " << i;
    }
    // Still between the keys, it woke a few dozen times a second, not a thousand.
    EXPECT_GT(clock_.waits.size(), 300u);
    EXPECT_LT(clock_.waits.size(), 15u * 1000 * ms / IdleWatch::longest_idle_ns);
}

TEST_F(IdleWindow, a_host_woken_long_after_its_sleep_goes_on_from_where_the_game_stood) {
    SdlHost window(*view_, audio_, shots_, nullptr, nullptr, settings_, nullptr, nullptr, clock_);
    // Stopped for 3 s during a sleep that began after wall 5 s: as after
    // any stall, the game does not race through the time it missed.
    clock_.stall_at(5'000 * ms, 3'000 * ms);
    clock_.key_at(9'000 * ms, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    const std::vector<std::int64_t> read = run_polling_game(window, 8'000 * ms);

    ASSERT_EQ(read.size(), 1u);
    EXPECT_GE(read[0], 9'000 * ms - 3'000 * ms - IdleWatch::longest_idle_ns - 2 * ms);
    EXPECT_LE(read[0], 9'000 * ms - 3'000 * ms + 3 * ms);
}

TEST_F(IdleWindow, a_change_of_the_picture_ends_the_sleeping_until_the_game_is_still_again) {
    SdlHost window(*view_, audio_, shots_, nullptr, nullptr, settings_, nullptr, nullptr, clock_);
    run_polling_game(window, 6'000 * ms, {5'000 * ms});

    EXPECT_TRUE(clock_.waited_between(4'900 * ms, 5'000 * ms));
    // Drawn at virtual 5 s: seen at the next wake at the latest, then still
    // for a while before the next sleep.
    const std::int64_t seen_by = 5'000 * ms + IdleWatch::longest_idle_ns;
    EXPECT_FALSE(clock_.waited_between(seen_by, 5'000 * ms + IdleWatch::still_before_idle_ns));
    EXPECT_TRUE(clock_.waited_between(seen_by + IdleWatch::still_before_idle_ns, 6'000 * ms));
}

TEST_F(IdleWindow, a_network_game_never_sleeps) {
    MirrorLink link;
    Lockstep lockstep(link, Lockstep::Settings{NetSide::Host, 10, false}, nullptr);
    SdlHost window(*view_, audio_, shots_, nullptr, nullptr, settings_, &lockstep, nullptr, clock_);
    run_polling_game(window, 3'000 * ms);

    EXPECT_TRUE(clock_.waits.empty())
        << clock_.waits.size() << " waits, the first at " << clock_.waits.front();
    EXPECT_GE(clock_.now_ns(), 2'990 * ms);
}

// A device that plays 48 frames a millisecond of the queue it is given.
struct TestDevice {
    std::size_t queued = 0;
    std::vector<std::int16_t> played;  // everything queued, in order

    void queue(const AudioQueuePlan& plan, const std::vector<std::int16_t>& samples) {
        played.insert(played.end(), plan.silence_frames, 0);
        const auto first = static_cast<std::ptrdiff_t>(plan.skipped_frames + plan.dropped_frames);
        played.insert(played.end(), samples.begin() + first, samples.end());
        queued += plan.silence_frames + samples.size() - static_cast<std::size_t>(first);
    }
    void play_for(std::int64_t ns) {
        queued -= std::min<std::size_t>(queued, static_cast<std::size_t>(ns / ms * 48));
    }
};

TEST(WindowIdleSound, a_tone_that_starts_while_the_host_sleeps_is_queued_from_its_virtual_start) {
    constexpr std::size_t buffer = 256;
    const Speaker::Tone tone{2'010 * ms, 2'210 * ms, 440};
    // What the tone sounds like, rendered straight through.
    Speaker reference_speaker;
    Opl2 reference_opl;
    AudioMixer reference(reference_speaker, reference_opl);
    reference_speaker.start_tone(tone);
    std::vector<std::int16_t> expected;
    reference.render_until(2'400 * ms, expected);
    const auto expected_start = std::find_if(expected.begin(), expected.end(), [](auto s) { return s != 0; });
    ASSERT_EQ(expected_start - expected.begin(), sample_at_ns(tone.start_ns, AudioMixer::sample_rate));

    Speaker speaker;
    Opl2 opl;
    AudioMixer mixer(speaker, opl);
    AudioQueueKeeper keeper;
    TestDevice device;
    std::vector<std::int16_t> samples;
    std::size_t longest_queue_after_the_tone = 0;
    // Fed every millisecond, but for a sleep from 2 s to 2.025 s during
    // which the game starts the tone at 2.010 s.
    for (std::int64_t now = ms; now <= 2'400 * ms; now += ms) {
        if (now == 2'001 * ms) {
            now = 2'025 * ms;
            device.play_for(25 * ms);
            speaker.start_tone(tone);
        } else {
            device.play_for(ms);
        }
        samples.clear();
        mixer.render_until(now, samples);
        device.queue(keeper.plan(device.queued, samples, buffer, now == 2'025 * ms), samples);
        if (now > tone.end_ns + 20 * ms)
            longest_queue_after_the_tone = std::max(longest_queue_after_the_tone, device.queued);
    }

    const auto heard_start =
        std::find_if(device.played.begin(), device.played.end(), [](auto s) { return s != 0; });
    const std::size_t tone_frames =
        static_cast<std::size_t>(sample_at_ns(tone.end_ns - tone.start_ns, 48000));
    ASSERT_GE(static_cast<std::size_t>(device.played.end() - heard_start), tone_frames);
    EXPECT_TRUE(
        std::equal(heard_start, heard_start + static_cast<std::ptrdiff_t>(tone_frames), expected_start))
        << "the tone is not heard whole from its first sample";
    // Once silent again the queue comes back to its usual length.
    EXPECT_LE(longest_queue_after_the_tone, AudioQueuePlan::max_buffers * buffer);
}

}  // namespace
}  // namespace vornlisk
