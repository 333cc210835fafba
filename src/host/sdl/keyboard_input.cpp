/*
 * Turns SDL's key and text events into pending input for the game. key_down first offers a key to
 * the hotkeys, then to the duel's bindings, then to key_press_of; a key that none of them takes is
 * expected to arrive as text. next_text_ carries that decision to the text event that follows, so
 * that no key is delivered twice.
 */
#include "host/sdl/keyboard_input.h"

#include <string>

#include "host/sdl/key_translation.h"

namespace vornlisk {

namespace {

// In the duel, what an unbound key gives instead of a duel key.
constexpr KeyPress types_nothing{0, 0, true};

}  // namespace

std::optional<Hotkey> KeyboardInput::key_down(const SDL_KeyboardEvent& event, bool in_duel, bool paused,
                                              PendingInputs& pending) {
    // Set before any return, so that text after a hotkey, a repeat, a paused key or a key already
    // delivered is dropped.
    next_text_ = TextIs::Dropped;
    text_in_duel_ = in_duel;
    if (event.repeat != 0) return std::nullopt;
    // Looked up before the pause check, so hotkeys still work while paused.
    if (const auto hotkey = hotkeys_.find(event.keysym)) return hotkey;
    if (paused) return std::nullopt;
    const HeldKeyId held = held_key_of(event.keysym.scancode);
    if (in_duel) {
        if (const DuelControl* control = bindings_.duel_control_of(event.keysym)) {
            pending.push_key(control->game_key, held);
            return std::nullopt;
        }
    }
    if (const auto key = key_press_of(event.keysym, false)) {
        // An unbound key must not act as a duel key by its usual meaning, so it is replaced;
        // keypad digits and the period are let through.
        if (in_duel && is_duel_game_key(*key) && !keypad_text_of(event.keysym.scancode)) {
            pending.push_key(types_nothing, std::nullopt);
            return std::nullopt;
        }
        // A modifier alone does not repeat on the PC either.
        pending.push_key(*key, key->modifier_only ? std::nullopt : std::optional(held));
        return std::nullopt;
    }
    next_text_ = TextIs::Typed;
    typing_key_ = event.keysym.scancode;
    return std::nullopt;
}

void KeyboardInput::key_up(const SDL_KeyboardEvent& event, PendingInputs& pending) {
    // Sent whatever key_down did with the key, so a key released while paused does not stay held.
    pending.push_release(held_key_of(event.keysym.scancode));
}

void KeyboardInput::text(const char* utf8, PendingInputs& pending) {
    const TextIs text_is = next_text_;
    // Text that comes without a key-down before it is still delivered, but does not repeat.
    next_text_ = TextIs::Loose;
    if (text_is == TextIs::Dropped) return;
    const std::string bytes = code_page_437_of(utf8);
    // A key that types one character repeats it; composed text (an input
    // method's) comes once.
    const bool repeats = text_is == TextIs::Typed && bytes.size() == 1;
    for (const char byte : bytes) {
        const KeyPress key{static_cast<std::uint8_t>(byte), 0, false};
        if (text_in_duel_ && is_duel_game_key(key))
            pending.push_key(types_nothing, std::nullopt);
        else
            pending.push_key(key, repeats ? std::optional(held_key_of(typing_key_)) : std::nullopt);
    }
}

}  // namespace vornlisk
