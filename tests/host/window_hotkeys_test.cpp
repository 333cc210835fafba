/*
 * Checks which key presses the window takes for itself and which it leaves to the game. HotkeyMap
 * is asked about SDL_Keysym values made by keysym(), and what it finds is compared with the
 * expected Hotkey or with nullopt. The tests try the default bindings, then the agreement with
 * key_press_of() on the hotkeys' own keys, then a table given by the test.
 */
#include <gtest/gtest.h>

#include "host/sdl/hotkeys.h"
#include "host/sdl/key_translation.h"

namespace vornlisk {
namespace {

struct HotkeyCase {
    const char* name;
    SDL_Scancode scancode;
    Uint16 mod;
    // With nullopt the case demands that no hotkey is found, which leaves the key to the game.
    std::optional<Hotkey> expected;
};

SDL_Keysym keysym(SDL_Scancode scancode, Uint16 mod) {
    SDL_Keysym key{};
    key.scancode = scancode;
    // The symbol follows from the scancode through SDL's current keymap, so a case needs to name
    // only the scancode and the modifiers.
    key.sym = SDL_GetKeyFromScancode(scancode);
    key.mod = mod;
    return key;
}

TEST(WindowHotkeys, the_window_keys_are_found_and_the_games_keys_are_not) {
    const HotkeyCase cases[] = {
        {"alt_enter", SDL_SCANCODE_RETURN, KMOD_LALT, Hotkey::ToggleFullscreen},
        {"right_alt_keypad_enter", SDL_SCANCODE_KP_ENTER, KMOD_RALT | KMOD_NUM, Hotkey::ToggleFullscreen},
        {"enter_alone_is_the_games", SDL_SCANCODE_RETURN, KMOD_NONE, std::nullopt},
        {"f12", SDL_SCANCODE_F12, KMOD_NONE, Hotkey::Screenshot},
        {"shift_f12", SDL_SCANCODE_F12, KMOD_LSHIFT, Hotkey::Screenshot},
        {"pause", SDL_SCANCODE_PAUSE, KMOD_NONE, Hotkey::Pause},
        {"pause_with_caps_lock_on", SDL_SCANCODE_PAUSE, KMOD_CAPS | KMOD_NUM, Hotkey::Pause},
        {"ctrl_pause_is_the_games_ctrl_break", SDL_SCANCODE_PAUSE, KMOD_RCTRL, std::nullopt},
        {"f11", SDL_SCANCODE_F11, KMOD_NONE, Hotkey::FastForward},
        {"f10_is_the_games", SDL_SCANCODE_F10, KMOD_NONE, std::nullopt},
        {"caps_lock_is_the_games", SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, std::nullopt},
    };
    const HotkeyMap hotkeys;
    for (const HotkeyCase& c : cases)
        EXPECT_EQ(hotkeys.find(keysym(c.scancode, c.mod)), c.expected) << c.name;
}

TEST(WindowHotkeys, a_key_that_is_a_hotkey_gives_the_game_nothing_of_its_own) {
    // F11 and F12 have no PC key of the game's; Ctrl+Pause is the only Pause the game gets.
    for (const SDL_Scancode scancode : {SDL_SCANCODE_F11, SDL_SCANCODE_F12, SDL_SCANCODE_PAUSE})
        EXPECT_FALSE(key_press_of(keysym(scancode, KMOD_NONE), false)) << SDL_GetScancodeName(scancode);
}

TEST(WindowHotkeys, bindings_of_another_table_replace_the_defaults) {
    // KMOD_CTRL holds the bits of both Ctrl keys and either one is enough, as KMOD_LCTRL alone
    // shows below. KMOD_SHIFT stands for modifiers that must be up.
    const HotkeyMap hotkeys({{SDL_SCANCODE_P, KMOD_CTRL, KMOD_SHIFT, Hotkey::Pause}});
    EXPECT_EQ(hotkeys.find(keysym(SDL_SCANCODE_P, KMOD_LCTRL)), Hotkey::Pause);
    EXPECT_EQ(hotkeys.find(keysym(SDL_SCANCODE_P, KMOD_LCTRL | KMOD_LSHIFT)), std::nullopt);
    EXPECT_EQ(hotkeys.find(keysym(SDL_SCANCODE_P, KMOD_NONE)), std::nullopt);
    // A given table is not added to the defaults: Pause alone, a hotkey in the first test, is none
    // here.
    EXPECT_EQ(hotkeys.find(keysym(SDL_SCANCODE_PAUSE, KMOD_NONE)), std::nullopt);
}

}  // namespace
}  // namespace vornlisk
