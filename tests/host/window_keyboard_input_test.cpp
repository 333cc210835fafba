/*
 * Plays scripted window events into KeyboardInput and checks what the game would receive. The
 * default bindings, overlaid with a case's own lines, come from parsed settings text and feed a
 * HotkeyMap and a KeyboardInput, which queues its results in a PendingInputs. The queue is drained
 * after the last event and written out as text, so a whole case is compared as one string. Hotkeys
 * come back from key_down itself and skip the queue. A separate test at the end covers the scaling
 * of sound samples by a volume percentage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sdl/hotkeys.h"
#include "host/sdl/keyboard_input.h"
#include "host/sdl/sample_volume.h"
#include "host/sdl/settings.h"

namespace vornlisk {
namespace {

// One window event: a key down (d), an OS repeat of it (r), a key up (u) or
// text input (t).
struct Event {
    // The test looks for d, r and u and takes whatever else as text, so a mistyped letter plays as
    // text input.
    char kind;
    // The physical key. Cases set it apart from sym to imitate other layouts: AZERTY's A is
    // SDL_SCANCODE_Q with SDLK_a.
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = SDLK_UNKNOWN;
    // Lock states count here as well as held modifiers: with KMOD_NUM keypad 8 is the digit,
    // without it the same key is an arrow.
    Uint16 mod = KMOD_NONE;
    // UTF-8, and possibly several characters in one event.
    const char* text = "";
};

struct InputCase {
    // Doubles as the test's name in GoogleTest, which accepts letters, digits and underscores and
    // wants no duplicates within the suite.
    const char* name;
    // Handed to key_down with each press of the case. It decides whether the number row's 8 key
    // gives 8 by its position or the character that the layout types.
    bool in_duel;
    std::vector<Event> events;
    // Each input as k<char>/x<scan code> with @<held key> when it repeats,
    // r<held key> for a release, H<hotkey> for a hotkey.
    std::string expected;
    // Lines of the settings file's [duel_keys], over the defaults.
    std::string duel_keys = "";
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of InputCase.
void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

std::string describe(const PendingInput& input) {
    // An input without a held key, such as composed text, gets no @ part, so the expected strings
    // also check what must not repeat.
    const auto held = [&input] { return input.held ? "@" + std::to_string(*input.held) : std::string(); };
    switch (input.kind) {
        case PendingInput::Kind::Key:
            // Tested first, so that whatever character or scan code such an input carries stays
            // out of the string.
            if (input.key.modifier_only) return "mod" + held();
            // Character 0 marks a key that has no character, and its scan code stands in: the
            // right arrow gives x77.
            if (input.key.character == 0) return "x" + std::to_string(input.key.scan_code) + held();
            // The cast keeps the character as one byte, so the accented letter of the composed
            // text case appears as \x82 and not as its two UTF-8 bytes.
            return "k" + std::string(1, static_cast<char>(input.key.character)) + held();
        case PendingInput::Kind::Release:
            // A release has to name the key let go, so held must have a value here.
            return "r" + std::to_string(*input.held);
        // An unexpected kind shows up as a question mark and fails the comparison instead of
        // passing unnoticed.
        default:
            return "?";
    }
}

class KeyboardInputCases : public ::testing::TestWithParam<InputCase> {};

TEST_P(KeyboardInputCases, key_events_become_held_keys_of_the_game) {
    const InputCase& c = GetParam();
    // The case's lines go under a single table header. With none, the text is a bare [duel_keys]
    // and the defaults stand.
    const ReadSettings settings = parse_settings("[duel_keys]\n" + c.duel_keys, "test.toml");
    // A misspelt binding would leave the default in place and the case would test something else.
    // The message is evaluated on failure alone, so front() is not called on an empty list.
    ASSERT_TRUE(settings.warnings.empty()) << settings.warnings.front();
    const KeyBindings& bindings = settings.settings.keys;
    const HotkeyMap hotkeys(bindings.hotkey_bindings());
    KeyboardInput keyboard(bindings, hotkeys);
    PendingInputs pending;
    std::string got;
    const auto add = [&got](const std::string& item) { got += (got.empty() ? "" : " ") + item; };
    for (const Event& e : c.events) {
        // Value-initialised, so the event fields that the cases do not set are zero rather than
        // garbage.
        SDL_KeyboardEvent key{};
        key.keysym.scancode = e.scancode;
        key.keysym.sym = e.sym;
        key.keysym.mod = e.mod;
        // SDL reports the system's repeat as another key down with this flag set, which is why r
        // goes through key_down as well.
        key.repeat = e.kind == 'r';
        if (e.kind == 'd' || e.kind == 'r') {
            // A hotkey is written at once while the other inputs wait in pending, so hotkeys stand
            // before the keys in got whatever the order of the events. The number is the
            // enumerator's value: F12 gives H1 and Alt+Return gives H0, so reordering the
            // enumeration changes the expected strings.
            if (const auto hotkey = keyboard.key_down(key, c.in_duel, false, pending))
                add("H" + std::to_string(static_cast<int>(*hotkey)));
        } else if (e.kind == 'u') {
            keyboard.key_up(key, pending);
        } else {
            // Text names no key, so the held key in k_@37 can come only from the press played
            // before it; the order of the two events matters.
            keyboard.text(e.text, pending);
        }
    }
    for (const PendingInput& input : pending.take_due()) add(describe(input));
    EXPECT_EQ(got, c.expected);
}

// SDL numbers keys by their place on the board: 37 for the 8 key, 4 for A and 96 for keypad 8. The
// first case therefore expects k8@37 r37.
constexpr int scan_8 = SDL_SCANCODE_8, scan_a = SDL_SCANCODE_A, scan_kp8 = SDL_SCANCODE_KP_8;

// A moved binding changes which key is held, not what the game sees. With kaldren_right on D, the
// right arrow gives mod, and D gives x77@7: still the arrow's scan code 77, held by the key at SDL
// position 7.
INSTANTIATE_TEST_SUITE_P(
    WindowKeyboard, KeyboardInputCases,
    ::testing::Values(
        // AZERTY's number-row 8 key gives the keycode "_" and types "_".
        InputCase{"number_row_by_position_in_the_duel",
                  true,
                  {{'d', SDL_SCANCODE_8, SDLK_UNDERSCORE},
                   {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "_"},
                   {'u', SDL_SCANCODE_8, SDLK_UNDERSCORE}},
                  "k8@" + std::to_string(scan_8) + " r" + std::to_string(scan_8)},
        InputCase{"number_row_types_the_layouts_character_outside_the_duel",
                  false,
                  {{'d', SDL_SCANCODE_8, SDLK_UNDERSCORE}, {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "_"}},
                  "k_@" + std::to_string(scan_8)},
        // AZERTY's A sits where QWERTY has Q; it selects KALDREN's spell.
        InputCase{"letters_by_the_layouts_letter",
                  true,
                  {{'d', SDL_SCANCODE_Q, SDLK_a},
                   {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "a"},
                   {'d', SDL_SCANCODE_A, SDLK_q},
                   {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "q"}},
                  "ka@" + std::to_string(SDL_SCANCODE_Q) + " kq@" + std::to_string(scan_a)},
        InputCase{"arrows_in_the_duel",
                  true,
                  {{'d', SDL_SCANCODE_RIGHT, SDLK_RIGHT}},
                  "x77@" + std::to_string(SDL_SCANCODE_RIGHT)},
        // The system's own repeats and their text go nowhere.
        InputCase{"system_repeats_are_dropped",
                  false,
                  {{'d', SDL_SCANCODE_Z, SDLK_z},
                   {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "z"},
                   {'r', SDL_SCANCODE_Z, SDLK_z},
                   {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "z"},
                   {'r', SDL_SCANCODE_Z, SDLK_z},
                   {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "z"}},
                  "kz@" + std::to_string(SDL_SCANCODE_Z)},
        InputCase{"keypad_digit_with_num_lock_once",
                  false,
                  {{'d', SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM}, {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "8"}},
                  "k8@" + std::to_string(scan_kp8)},
        InputCase{"keypad_without_num_lock_is_an_arrow_in_the_duel_too",
                  true,
                  {{'d', SDL_SCANCODE_KP_8, SDLK_KP_8}},
                  "x72@" + std::to_string(scan_kp8)},
        InputCase{"modifier_alone_does_not_repeat",
                  false,
                  {{'d', SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT}},
                  "mod"},
        // Composed text (a dead key, an input method) comes once.
        InputCase{"composed_text_does_not_repeat",
                  false,
                  {{'d', SDL_SCANCODE_E, SDLK_e}, {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "\xc3\xa9\xc3\xa9"}},
                  "k\x82 k\x82"},
        InputCase{"hotkeys_go_to_the_host",
                  true,
                  {{'d', SDL_SCANCODE_F12, SDLK_F12},
                   {'d', SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT},
                   {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "\r"}},
                  "H1 H0"},
        // A hotkey wants its modifiers exactly: Ctrl+Alt+Return is no switch.
        InputCase{"hotkey_modifiers_must_match",
                  false,
                  {{'d', SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL | KMOD_LALT}},
                  "k\r@" + std::to_string(SDL_SCANCODE_RETURN)},
        // A binding replaces the default: in the duel the key it frees no
        // longer gives the duel's key, only a press that ends a wait.
        InputCase{"a_freed_arrow_gives_no_duel_key",
                  true,
                  {{'d', SDL_SCANCODE_RIGHT, SDLK_RIGHT},
                   {'d', SDL_SCANCODE_D, SDLK_d},
                   {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "d"}},
                  "mod x77@" + std::to_string(SDL_SCANCODE_D),
                  "kaldren_right = [\"D\"]\n"},
        InputCase{"a_freed_letter_gives_no_duel_key",
                  true,
                  {{'d', SDL_SCANCODE_Z, SDLK_z},
                   {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "z"},
                   {'d', SDL_SCANCODE_Z, SDLK_z, KMOD_LSHIFT},
                   {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "Z"},
                   {'d', SDL_SCANCODE_SPACE, SDLK_SPACE},
                   {'t', SDL_SCANCODE_UNKNOWN, 0, 0, " "}},
                  "mod mod kz@" + std::to_string(SDL_SCANCODE_SPACE),
                  "kaldren_cast = [\"Space\"]\n"},
        InputCase{"a_freed_digit_gives_no_duel_key",
                  true,
                  {{'d', SDL_SCANCODE_8, SDLK_8}, {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "8"}},
                  "mod",
                  "bryx_up = [\"I\"]\n"},
        InputCase{"freed_keys_type_as_ever_outside_the_duel",
                  false,
                  {{'d', SDL_SCANCODE_RIGHT, SDLK_RIGHT},
                   {'d', SDL_SCANCODE_Z, SDLK_z},
                   {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "z"}},
                  "x77@" + std::to_string(SDL_SCANCODE_RIGHT) + " kz@" + std::to_string(SDL_SCANCODE_Z),
                  "kaldren_right = [\"D\"]\nkaldren_cast = [\"Space\"]\n"},
        // The keypad's arrows and digits act in the duel whatever is bound.
        InputCase{"the_keypad_keeps_its_arrows_and_digits",
                  true,
                  {{'d', SDL_SCANCODE_KP_8, SDLK_KP_8},
                   {'d', SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM},
                   {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "8"}},
                  "x72@" + std::to_string(scan_kp8) + " k8@" + std::to_string(scan_kp8),
                  "kaldren_up = [\"W\"]\nbryx_up = [\"I\"]\n"},
        InputCase{"keys_of_no_duel_action_type_in_the_duel",
                  true,
                  {{'d', SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
                   {'d', SDL_SCANCODE_Q, SDLK_q},
                   {'t', SDL_SCANCODE_UNKNOWN, 0, 0, "q"}},
                  "k\x1b@" + std::to_string(SDL_SCANCODE_ESCAPE) + " kq@" + std::to_string(SDL_SCANCODE_Q)}),
    [](const ::testing::TestParamInfo<InputCase>& param_info) { return std::string(param_info.param.name); });

// The fraction is dropped on both sides of zero: at 50 percent 5 is 2.5 and becomes 2, and -5
// becomes -2. Rounding down, as an arithmetic shift does, would give -3.
TEST(WindowVolume, samples_scale_towards_zero) {
    struct Case {
        int percent;
        std::vector<std::int16_t> in, out;
    };
    // The 16-bit extremes are here for the product: 32767 times 50 is 1638350, which needs more
    // than 16 bits before the division by 100 gives 16383. At 1 percent 99 comes to 0.99 and falls
    // silent.
    const Case cases[] = {
        {100, {32767, -32768, 5}, {32767, -32768, 5}},
        {0, {32767, -32768, 5}, {0, 0, 0}},
        {50, {32767, -32768, 5, -5}, {16383, -16384, 2, -2}},
        {1, {32767, -32768, 99}, {327, -327, 0}},
    };
    for (const Case& c : cases) {
        // A copy, because scale_volume changes the samples in place and the case is const.
        std::vector<std::int16_t> samples = c.in;
        scale_volume(samples, c.percent);
        EXPECT_EQ(samples, c.out) << c.percent << "%";
    }
}

}  // namespace
}  // namespace vornlisk
