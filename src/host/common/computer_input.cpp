/*
 * Lets the computer play through the same input queue as a person. At regular intervals the game's
 * state is copied into a sight, the computer answers with presses, and these become key or mouse
 * inputs. In the other direction, a person's keys are filtered during a duel so that they reach
 * only the mage the person plays. The computer itself is created at the first look, not in the
 * constructor.
 */
#include "host/common/computer_input.h"

#include <chrono>

#include "data/duel_numbers.h"
#include "data/records.h"
#include "host/common/duel_controls.h"
#include "platform/machine.h"

namespace vornlisk {

namespace {

// The middle of the menu's New Game box on the 640x350 screen.
constexpr int new_game_x = 320, new_game_y = 91;
constexpr int left_button = 1;

// The 320x200 mode is set before the sprites are loaded, so the mode alone does not show that a
// duel is running.
bool sprites_loaded() { return sprite_index == sprite_file_count - 1; }

Duellist duellist_of(Side side) { return side == Side::Kaldren ? Duellist::Kaldren : Duellist::Bryx; }

DuelAction action_of(MageKey key) {
    switch (key) {
        case MageKey::Up:
            return DuelAction::Up;
        case MageKey::Down:
            return DuelAction::Down;
        case MageKey::Left:
            return DuelAction::Left;
        case MageKey::Right:
            return DuelAction::Right;
        case MageKey::NextSpell:
            return DuelAction::NextSpell;
        case MageKey::Cast:
            // Cast leaves the switch for the return below, which also gives the function a result
            // on every path.
            break;
    }
    return DuelAction::Cast;
}

PendingInput key_input(const KeyPress& key) {
    PendingInput input;
    input.key = key;
    return input;
}

// The point lies inside the first menu box, x 220 to 419 and y 76 to 105, so the menu reads it as
// New Game; press and release use the same point.
PendingInput mouse_input(int buttons) {
    PendingInput input;
    input.kind = PendingInput::Kind::Mouse;
    input.x = new_game_x;
    input.y = new_game_y;
    input.buttons = buttons;
    return input;
}

// The host's look at the game for the computer, written straight into its
// copy: the duel's records and what the screen shows.
void copy_sight(const Machine& machine, Sight& sight) {
    const ScreenMode mode = machine.display.mode;
    // The order of the tests matters: menu and game-over screen share the 640x350 mode, and a
    // duellist at full damage marks the latter before the pointer is considered. While sprites are
    // loading the result is Other, as the menu has hidden its pointer by then.
    if (mode == ScreenMode::Graphics320x200 && sprites_loaded())
        sight.screen = Screen::Duel;
    else if (mode == ScreenMode::Graphics640x350 && sprites_loaded() &&
             (kaldren.damage >= full_points || bryx.damage >= full_points))
        sight.screen = Screen::PlayAgain;
    else if (machine.mouse.pointer_shown())
        sight.screen = Screen::Menu;  // only the menu shows the pointer
    else
        sight.screen = Screen::Other;
    sight.records = {kaldren, bryx, spell_passes, regen_passes};
}

}  // namespace

// The clock's raw count differs between starts, so games get different seeds.
std::uint64_t seed_from_wall_clock() {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

ComputerInput::ComputerInput(ComputerSeats seats, ComputerLevel level, std::uint64_t seed) {
    setup_.seats = seats;
    setup_.level = level;
    setup_.seed = seed;
}

void ComputerInput::look(const Machine& machine, std::vector<PendingInput>& inputs) {
    // The pass time comes from the machine, which the constructor does not have, so creation waits
    // until here.
    if (!computer_) {
        setup_.loop_pass_ns = machine.loop_pass_ns();
        computer_.emplace(setup_);
    }
    // A release left by an earlier click goes out before the interval test, even if no look is
    // due. Sending it in a later call than the press gives the menu the chance to see the button
    // down, which it needs to select an item.
    if (release_) {
        inputs.push_back(*release_);
        release_.reset();
    }
    const std::int64_t now = machine.clock.now_ns();
    if (now < next_look_ns_) return;
    constexpr std::int64_t look_ns = Computer::look_interval_ms * 1'000'000;
    // Looks stay on a fixed grid: with an interval of 50 ms, a look at 120 ms would set the next
    // for 150 ms. A late call skips the missed looks instead of making them up.
    next_look_ns_ = (now / look_ns + 1) * look_ns;
    Sight* sight = computer_->sight_to_fill(now);
    // Without a sight to fill, this look is over; the next one is already scheduled.
    if (sight == nullptr) return;
    copy_sight(machine, *sight);
    // Emptied first so that no press from the previous look remains; the vector is a member and
    // keeps its memory.
    presses_.clear();
    computer_->act(now, presses_);
    for (const ComputerPress& press : presses_) {
        switch (press.kind) {
            case ComputerPress::Kind::MageKey:
                // The press is translated into the key the game itself reads for that action; one
                // without a control is dropped.
                if (const DuelControl* control =
                        duel_control_of(duellist_of(press.side), action_of(press.key)))
                    inputs.push_back(key_input(control->game_key));
                break;
            case ComputerPress::Kind::ClickNewGame:
                inputs.push_back(mouse_input(left_button));
                release_ = mouse_input(0);
                break;
            case ComputerPress::Kind::AnswerYes:
                // The game-over screen reads a whole line, so Enter has to follow the letter.
                inputs.push_back(key_input(KeyPress{'y', 0, false}));
                inputs.push_back(key_input(KeyPress{'\r', 0, false}));
                break;
        }
    }
}

// Returns the key the game should get, or nothing if it is to be swallowed. Outside the 320x200
// mode keys pass unchanged, and the computer, once created, is told that somebody typed.
std::optional<KeyPress> ComputerInput::person_key(const KeyPress& key, const Machine& machine) {
    if (machine.display.mode != ScreenMode::Graphics320x200) {
        if (computer_) computer_->person_typed(machine.clock.now_ns());
        return key;
    }
    // With one seat taken by the computer, the person's keys are meant for the other mage.
    switch (setup_.seats) {
        case ComputerSeats::None:
            return key;
        case ComputerSeats::Kaldren:
            return key_for_own_mage(key, Duellist::Bryx);
        case ComputerSeats::Bryx:
            return key_for_own_mage(key, Duellist::Kaldren);
        case ComputerSeats::Both:
            break;
    }
    // Both mages are the computer's: the person's duel keys reach neither.
    if (duel_control_for_key(key) != nullptr) return std::nullopt;
    return key;
}

}  // namespace vornlisk
