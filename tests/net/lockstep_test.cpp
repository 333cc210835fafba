/*
 * Drives one side of a lockstep game against a scripted other side. Each side stamps its input
 * with a time a little ahead and promises that nothing more will come up to that time; a step may
 * run only as far as the other side has promised. The tests queue messages on a fake link, advance
 * the virtual clock by hand, step, and then look at what was sent, what reached the keyboard, what
 * went to stderr and whether the session failed. Broken promises, forbidden keys and differing
 * state hashes must each end it.
 */
#include "host/net/lockstep.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/script.h"
#include "host/net/game_hash.h"
#include "support/test_machine.h"

namespace vornlisk {
namespace {

using testing::char_key;

// The other side as a queue of what it sent; once that runs out, it has
// left, so that a test never waits on the network.
class FakeLink : public NetLink {
public:
    void send(const Message& message) override { sent.push_back(message); }
    // The argument is ignored, as there is nothing to wait for. Messages come out in the order
    // they arrived.
    Event receive(int) override {
        if (incoming.empty()) return Event{Event::Kind::Closed, {}, {}};
        Event event = incoming.front();
        incoming.pop_front();
        return event;
    }
    int round_trip_ms() const override { return 0; }
    int round_trip_variance_ms() const override { return 0; }
    void close() override { closed = true; }
    // Sets both flags, so closed alone tells that the link was closed in some way and
    // closed_at_once tells which.
    void close_now() override { closed = closed_at_once = true; }

    void arrive(const Message& message) { incoming.push_back(Event{Event::Kind::Received, message, {}}); }

    std::vector<Message> sent;
    std::deque<Event> incoming;
    bool closed = false;
    bool closed_at_once = false;  // without waiting for the other side
};

NetInput key_at(std::uint64_t at_ms, char c) {
    NetInput input;
    input.at_ms = at_ms;
    input.key = char_key(c);
    return input;
}

// A mouse event with fixed position and button, for tests that care about its kind and time alone.
NetInput mouse_at(std::uint64_t at_ms) {
    NetInput input;
    input.kind = NetInput::Kind::Mouse;
    input.at_ms = at_ms;
    input.x = 300;
    input.y = 90;
    input.buttons = 1;
    return input;
}

// Empties the keyboard's queue, so a second call returns just the keys that arrived since the
// first.
std::string typed(Machine& machine) {
    std::string text;
    while (const auto key = machine.keyboard.take()) text += static_cast<char>(key->character);
    return text;
}

// Steps through the milliseconds first_ms to last_ms with no local input.
void step_through(Lockstep& lockstep, Machine& machine, std::int64_t first_ms, std::int64_t last_ms) {
    for (std::int64_t ms = first_ms; ms <= last_ms; ++ms) {
        // Advances by the difference to the wanted time, so a range may begin at the millisecond
        // where the clock already stands; it then moves by 0.
        machine.clock.advance(ms * 1'000'000 - machine.clock.now_ns());
        lockstep.step(machine, {});
    }
}

// With a delay of 3 ms, the 'h' pressed at 0 is stamped 3, the same time as the joiner's '5'. At 2
// just the joiner's 'j' takes effect; at 3 both keys do, in an order that both machines must share
// or their games would part.
TEST(Lockstep, input_takes_effect_at_its_time_on_both_sides_host_first) {
    testing::TestMachine test;
    Machine& machine = test.machine;
    FakeLink link;
    std::ostringstream recording;
    ScriptRecorder recorder(recording);
    Lockstep lockstep(link, {NetSide::Host, 3, false}, &recorder);
    // Promises input up to 10 ms, so the steps below never run out of it.
    link.arrive(Inputs{10, {key_at(2, 'j'), key_at(3, '5')}});
    const NetInput local[] = {key_at(0, 'h')};
    lockstep.step(machine, local);
    ASSERT_FALSE(lockstep.failed());
    ASSERT_FALSE(link.sent.empty());
    const Inputs& first = std::get<Inputs>(link.sent.front());
    EXPECT_EQ(first.through_ms, 3u);
    ASSERT_EQ(first.inputs.size(), 1u);
    EXPECT_EQ(first.inputs[0].at_ms, 3u);  // now plus the delay
    step_through(lockstep, machine, 1, 2);
    EXPECT_EQ(typed(machine), "j");
    step_through(lockstep, machine, 3, 3);
    EXPECT_EQ(typed(machine), "h5");  // the host's input first at one time
    EXPECT_FALSE(lockstep.failed());
    // The recorder writes down the keys of both sides with the waits between them: 2 ms to 'j',
    // then 1 ms to the pair at 3.
    EXPECT_EQ(recording.str(), "wait 2\nkey j\nwait 1\nkey h\nkey 5\n");
}

// The joiner's steps 0 to 4 are covered by the promise. Step 5 needs more, finds the queue empty
// and learns that the other side has left, which ends the machine with an error status.
TEST(Lockstep, a_side_steps_only_as_far_as_the_other_sides_input) {
    testing::TestMachine test;
    FakeLink link;
    Lockstep lockstep(link, {NetSide::Joiner, 5, false}, nullptr);
    link.arrive(Inputs{4, {}});
    ::testing::internal::CaptureStderr();
    step_through(lockstep, test.machine, 0, 5);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vornlisk: the other player left\n");
    EXPECT_TRUE(lockstep.failed());
    EXPECT_TRUE(test.machine.quit_requested());
    EXPECT_EQ(test.machine.ending_status, ExitStatus::Error);
    // The other side is gone: no waiting for it to acknowledge a goodbye.
    lockstep.program_ended(test.machine, false);
    EXPECT_TRUE(link.closed_at_once);
    EXPECT_TRUE(link.sent.empty() || !std::holds_alternative<Bye>(link.sent.back()));
}

// A side that ends on its own (a quit, a stop signal) says goodbye, so that
// the other side knows at once, and gives the goodbye time to arrive.
TEST(Lockstep, a_side_that_leaves_says_so_before_closing) {
    testing::TestMachine test;
    FakeLink link;
    Lockstep lockstep(link, {NetSide::Host, 2, false}, nullptr);
    // Promises far more than the steps below use, so the session is still healthy when it leaves.
    link.arrive(Inputs{100, {}});
    step_through(lockstep, test.machine, 0, 3);
    ASSERT_FALSE(lockstep.failed());
    lockstep.leave();
    lockstep.program_ended(test.machine, false);
    // The goodbye must be the last message sent, with nothing after it.
    ASSERT_FALSE(link.sent.empty());
    EXPECT_TRUE(std::holds_alternative<Bye>(link.sent.back()));
    EXPECT_TRUE(link.closed);
    EXPECT_FALSE(link.closed_at_once);
}

// The mouse event is dropped from what is sent, and both keys pressed in the same millisecond get
// the stamp 0 + 2 and keep their order. The promise reaches 2 as well, so it covers them.
TEST(Lockstep, the_joiners_mouse_and_a_late_input_of_its_own_stay_in_order) {
    testing::TestMachine test;
    FakeLink link;
    Lockstep lockstep(link, {NetSide::Joiner, 2, false}, nullptr);
    link.arrive(Inputs{100, {}});
    const NetInput local[] = {mouse_at(0), key_at(0, 'a'), key_at(0, 'b')};
    lockstep.step(test.machine, local);
    const Inputs& sent = std::get<Inputs>(link.sent.front());
    ASSERT_EQ(sent.inputs.size(), 2u);  // the mouse stays on the joiner's side
    EXPECT_EQ(sent.inputs[0].at_ms, 2u);
    EXPECT_EQ(sent.inputs[1].at_ms, 2u);
    EXPECT_EQ(sent.through_ms, 2u);
}

// Times may not go backwards, and a promise includes its last millisecond: after a promise through
// 9, an input at 9 is already too late. Each row must fail within the first step, although some of
// the times lie well ahead of it.
TEST(Lockstep, what_the_other_side_must_not_send_ends_the_session) {
    struct BadCase {
        const char* name;
        NetSide side;
        std::vector<Message> messages;
        std::string said;
    };
    const BadCase cases[] = {
        {"promise taken back", NetSide::Host, {Inputs{9, {}}, Inputs{8, {}}}, "input out of order"},
        {"input inside an old promise",
         NetSide::Host,
         {Inputs{9, {}}, Inputs{20, {key_at(9, 'x')}}},
         "input out of order"},
        {"inputs out of time order",
         NetSide::Host,
         {Inputs{20, {key_at(9, 'x'), key_at(8, 'y')}}},
         "input out of order"},
        {"a mouse from the joiner",
         NetSide::Host,
         {Inputs{20, {mouse_at(5)}}},
         "a mouse event from the joiner"},
        {"a delay from the joiner", NetSide::Host, {Delay{5}}, "a delay from the joiner"},
        {"a greeting mid-game",
         NetSide::Joiner,
         {Inputs{20, {}}, Hello{}},
         "a greeting in the middle of the game"},
        {"hashes going back",
         NetSide::Joiner,
         {StateHash{3, 0}, StateHash{2, 0}},
         "state hashes out of order"},
    };
    for (const BadCase& c : cases) {
        testing::TestMachine test;
        FakeLink link;
        Lockstep lockstep(link, {c.side, 2, false}, nullptr);
        for (const Message& message : c.messages) link.arrive(message);
        ::testing::internal::CaptureStderr();
        lockstep.step(test.machine, {});
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(lockstep.failed()) << c.name;
        EXPECT_EQ(said, "vornlisk: the other player sent a bad message: " + c.said + "\n") << c.name;
        EXPECT_TRUE(test.machine.quit_requested()) << c.name;
    }
}

// A host key is judged by how long the duel's screen has stood. At 500 ms it may still come from
// the menu, since a delay can be as long as 1000 ms, so '8' is turned into cursor up and 'q' is
// dropped. At 1500 ms that excuse is gone and '8' ends the session.
TEST(Lockstep, in_the_duel_the_other_sides_keys_act_only_for_its_own_mage) {
    const KeyPress digit_8 = char_key('8'), up = testing::extended_key(scan::up);
    struct Case {
        const char* name;
        std::uint64_t at_ms;  // the duel's screen stands from 0 on
        KeyPress sent;
        bool breaks_the_rule;
        // An empty key stands for no effect at all.
        KeyPress takes_effect;
    };
    const Case cases[] = {
        // Sent before the screen stood for as long as any delay: the host
        // may have sent it in the menu, and it acts for KALDREN.
        {"BRYX's key from the host early on", 500, digit_8, false, up},
        {"BRYX's key from the host in the duel", 1500, digit_8, true, {}},
        {"KALDREN's key from the host in the duel", 1500, up, false, up},
        {"a key of no mage's from the host early on", 500, char_key('q'), false, {}},
    };
    for (const Case& c : cases) {
        testing::TestMachine test;
        Machine& machine = test.machine;
        // This graphics mode, set before the first step, is what makes the session treat the game
        // as being in the duel from 0 on.
        machine.display.mode = ScreenMode::Graphics320x200;
        FakeLink link;
        std::ostringstream recording;
        ScriptRecorder recorder(recording);
        Lockstep lockstep(link, {NetSide::Joiner, 2, false}, &recorder);
        NetInput input;
        input.at_ms = c.at_ms;
        input.key = c.sent;
        link.arrive(Inputs{3000, {input}});
        ::testing::internal::CaptureStderr();
        step_through(lockstep, machine, 0, static_cast<std::int64_t>(c.at_ms));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(lockstep.failed(), c.breaks_the_rule) << c.name;
        const std::optional<KeyPress> typed_key = machine.keyboard.take();
        if (c.breaks_the_rule) {
            EXPECT_EQ(
                said,
                "vornlisk: the other player broke a rule: in the duel a player's keys act only for their "
                "own mage\n")
                << c.name;
            EXPECT_FALSE(typed_key) << c.name;
        } else if (c.takes_effect.character == 0 && c.takes_effect.scan_code == 0) {
            EXPECT_FALSE(typed_key) << c.name;
            // A dropped key must leave no trace in the recording either.
            EXPECT_EQ(recording.str(), "") << c.name;
        } else {
            ASSERT_TRUE(typed_key) << c.name;
            EXPECT_EQ(typed_key->character, c.takes_effect.character) << c.name;
            EXPECT_EQ(typed_key->scan_code, c.takes_effect.scan_code) << c.name;
        }
    }
}

// Escape (27) is held back on the joiner's side while 'y' still goes out. The second half plays a
// joiner that sends Escape all the same: the host ends the session.
TEST(Lockstep, the_joiner_sends_no_key_that_ends_the_game_and_takes_none_from_the_host_alone) {
    testing::TestMachine test;
    FakeLink link;
    Lockstep lockstep(link, {NetSide::Joiner, 2, false}, nullptr);
    link.arrive(Inputs{100, {}});
    const NetInput local[] = {net_key(char_key(27)), net_key(char_key('y'))};
    lockstep.step(test.machine, local);
    const Inputs& sent = std::get<Inputs>(link.sent.front());
    ASSERT_EQ(sent.inputs.size(), 1u);
    EXPECT_EQ(sent.inputs[0].key.character, 'y');

    FakeLink host_link;
    Lockstep host(host_link, {NetSide::Host, 2, false}, nullptr);
    // The key is stamped 5 but the host steps just once, at 0: the rule is checked when the
    // message is taken in, before the key's time comes.
    host_link.arrive(Inputs{100, {key_at(5, 27)}});
    ::testing::internal::CaptureStderr();
    host.step(test.machine, {});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "vornlisk: the other player broke a rule: only the host's keys end the game\n");
    EXPECT_TRUE(host.failed());
}

// An idle machine keeps the same state hash, so the one taken at 0 also serves for second 1.
// Adding 1 to it gives a hash that surely differs.
TEST(Lockstep, states_that_part_end_both_sides_naming_the_second) {
    for (const bool same : {true, false}) {
        testing::TestMachine test;
        FakeLink link;
        Lockstep lockstep(link, {NetSide::Joiner, 2, false}, nullptr);
        link.arrive(Inputs{1500, {}});
        const std::uint64_t hash = game_state_hash(test.machine);
        link.arrive(StateHash{1, same ? hash : hash + 1});
        ::testing::internal::CaptureStderr();
        step_through(lockstep, test.machine, 0, 1000);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(lockstep.failed(), !same);
        EXPECT_EQ(said, same ? "" : "vornlisk: the two games went out of step at virtual time 1 s\n");
        // The joiner's own hash for second 1 must go out whether or not the two agree, so that the
        // other side can compare too.
        const auto own = std::find_if(link.sent.begin(), link.sent.end(),
                                      [](const Message& m) { return std::holds_alternative<StateHash>(m); });
        ASSERT_NE(own, link.sent.end());
        EXPECT_EQ(std::get<StateHash>(*own).second, 1u);
        EXPECT_EQ(std::get<StateHash>(*own).hash, hash);
    }
}

// At 1000 ms the old delay of 50 had already promised everything through 1050. A key at 1001 with
// the new delay of 10 would be stamped 1011, inside that promise, and the other side would end the
// session for it. It moves to 1051 instead, the first free millisecond.
TEST(Lockstep, a_shorter_delay_never_stamps_input_inside_what_was_promised) {
    testing::TestMachine test;
    Machine& machine = test.machine;
    FakeLink link;  // its round trip is 0 ms: the delay falls from 50 to 10
    Lockstep lockstep(link, {NetSide::Host, 50, true}, nullptr);
    link.arrive(Inputs{5000, {}});
    step_through(lockstep, machine, 0, 1000);
    EXPECT_EQ(lockstep.input_delay_ms(), 10);
    const auto delay = std::find_if(link.sent.begin(), link.sent.end(),
                                    [](const Message& m) { return std::holds_alternative<Delay>(m); });
    ASSERT_NE(delay, link.sent.end());
    EXPECT_EQ(std::get<Delay>(*delay).input_delay_ms, 10);
    // Moves the clock from 1000 to 1001 ms, one step past the last one taken.
    machine.clock.advance(1'000'000);
    const NetInput local[] = {key_at(0, 'k')};
    lockstep.step(machine, local);
    // The step's input must be the last message sent for this to hold.
    const Inputs& last = std::get<Inputs>(link.sent.back());
    ASSERT_EQ(last.inputs.size(), 1u);
    // 1000 ms plus the old delay was promised already.
    EXPECT_EQ(last.inputs[0].at_ms, 1051u);
    EXPECT_FALSE(lockstep.failed());
}

// The rows fit half the round trip, rounded up, plus twice the variance plus 10: 100 and 10 give
// 50 + 20 + 10 = 80, and 1 and 0 give 1 + 10 = 11. Negative measurements count as none and give
// 10, and the result stops at 1000, where 5000 and 500 would give 3510.
TEST(Lockstep, the_input_delay_covers_half_the_round_trip_and_its_spread) {
    struct Case {
        int round_trip_ms, variance_ms, delay_ms;
    };
    const Case cases[] = {{0, 0, 10},   {1, 0, 11},   {100, 10, 80},
                          {100, 0, 60}, {-5, -5, 10}, {5000, 500, 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(input_delay_for_round_trip(c.round_trip_ms, c.variance_ms), c.delay_ms) << c.round_trip_ms;
}

}  // namespace
}  // namespace vornlisk
