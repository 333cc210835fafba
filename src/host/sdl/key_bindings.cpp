/*
 * Turns the key names of the settings and of the default tables into bound keys, and looks key
 * events up among them. Names pass through parse_list and parse_name, which strip modifiers and
 * then ask SDL for a scancode or a key code. Duel keys are looked up here directly, while hotkeys
 * are handed on as a list of HotkeyBinding.
 */
#include "host/sdl/key_bindings.h"

#include <cctype>

namespace vornlisk {

namespace {

constexpr std::string_view position_prefix = "scancode:";

bool starts_with_letters(std::string_view text, std::string_view prefix) {
    // Text that is only the prefix does not count: "Ctrl+" alone is left whole and looked up as a
    // key name. Letter case is ignored.
    if (text.size() <= prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Takes one "Ctrl+", "Alt+" or "Shift+" off the front of name.
bool take_modifier(std::string_view& name, Uint16& modifiers) {
    const struct {
        std::string_view word;
        Uint16 group;
    } words[] = {{"Ctrl+", KMOD_CTRL}, {"Alt+", KMOD_ALT}, {"Shift+", KMOD_SHIFT}};
    for (const auto& word : words) {
        if (starts_with_letters(name, word.word)) {
            // The group covers the left and the right key alike, and adds to the groups taken
            // before it.
            modifiers = static_cast<Uint16>(modifiers | word.group);
            name.remove_prefix(word.word.size());
            return true;
        }
    }
    return false;
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// One name of a duel key, or of a hotkey (by position, with modifiers).
BoundKey parse_name(std::string_view name, bool hotkey, std::string& error) {
    BoundKey key;
    const std::string whole(name);
    // One modifier goes per turn, in any order: "Ctrl+Alt+F5" leaves "F5" with both groups set.
    // For a duel key the first one found is already an error.
    while (take_modifier(name, key.modifiers))
        if (!hotkey) {
            error = in_quotes(whole) + ": duel keys take no modifiers";
            return key;
        }
    const bool by_position = hotkey || starts_with_letters(name, position_prefix);
    // Only duel keys use the prefix, so a hotkey's name goes to SDL without having it taken off.
    if (!hotkey && by_position) name.remove_prefix(position_prefix.size());
    // SDL's lookups need a terminated string, which a string_view does not promise.
    const std::string rest(name);
    if (by_position) {
        key.by_position = true;
        key.position = SDL_GetScancodeFromName(rest.c_str());
        if (key.position == SDL_SCANCODE_UNKNOWN)
            error = hotkey ? "no key is named " + in_quotes(whole)
                           : "no key has the position " + in_quotes(whole);
    } else {
        key.key = SDL_GetKeyFromName(rest.c_str());
        if (key.key == SDLK_UNKNOWN) error = "no key is named " + in_quotes(whole);
    }
    return key;
}

ParsedKeyList parse_list(const std::vector<std::string>& names, bool hotkey) {
    ParsedKeyList parsed;
    for (const std::string& name : names) {
        const BoundKey key = parse_name(name, hotkey, parsed.error);
        // On an error the keys read before the bad name stay in the list, so callers have to look
        // at error before they use keys.
        if (!parsed.error.empty()) return parsed;
        parsed.keys.push_back(key);
    }
    return parsed;
}

std::vector<std::string> names_of(const std::array<std::string_view, 2>& defaults) {
    std::vector<std::string> names;
    for (const std::string_view name : defaults)
        if (!name.empty()) names.emplace_back(name);
    return names;
}

bool matches(const BoundKey& bound, const SDL_Keysym& key) {
    // Modifiers are not compared here, which is how the duel's keys come to ignore them.
    return bound.by_position ? bound.position == key.scancode : bound.key == key.sym;
}

}  // namespace

bool same_key(const BoundKey& a, const BoundKey& b) {
    if (a.modifiers != b.modifiers) return false;
    if (a.by_position && b.by_position) return a.position == b.position;
    if (!a.by_position && !b.by_position) return a.key == b.key;
    // One is bound by key and the other by position, in either order; sort out which is which
    // before comparing names.
    const BoundKey& by_key = a.by_position ? b : a;
    const BoundKey& by_position = a.by_position ? a : b;
    // By name, which needs no keyboard layout: "Up" and "Up", "A" and "A".
    return std::string_view(SDL_GetScancodeName(by_position.position)) == SDL_GetKeyName(by_key.key);
}

ParsedKeyList parse_duel_keys(const std::vector<std::string>& names) { return parse_list(names, false); }
ParsedKeyList parse_hotkeys(const std::vector<std::string>& names) { return parse_list(names, true); }

KeyBindings KeyBindings::defaults() {
    KeyBindings bindings;
    // Only the keys are taken and errors are passed over, so the names in the default tables have
    // to be ones SDL knows.
    for (std::size_t i = 0; i < duel_controls.size(); ++i)
        bindings.duel[i] = parse_duel_keys(names_of(duel_controls[i].default_keys)).keys;
    for (std::size_t i = 0; i < hotkey_controls.size(); ++i)
        bindings.hotkeys[i] = parse_hotkeys(names_of(hotkey_controls[i].default_keys)).keys;
    return bindings;
}

std::vector<HotkeyBinding> KeyBindings::hotkey_bindings() const {
    std::vector<HotkeyBinding> bindings;
    // The index ties each key list to its row in hotkey_controls, so both must keep the same
    // order. "Alt+Return" gives needed Alt and refused Ctrl; "Ctrl+F5" gives needed Ctrl and
    // refuses nothing.
    for (std::size_t i = 0; i < hotkeys.size(); ++i)
        for (const BoundKey& key : hotkeys[i])
            bindings.push_back({key.position, key.modifiers,
                                static_cast<Uint16>((key.modifiers & KMOD_CTRL) ? KMOD_NONE : KMOD_CTRL),
                                hotkey_controls[i].hotkey});
    return bindings;
}

const DuelControl* KeyBindings::duel_control_of(const SDL_Keysym& key) const {
    // The first pass tries the keys bound by letter in all the controls, the second those bound by
    // position. Within a pass the earlier control wins. The result points into duel_controls, not
    // into this object.
    for (const bool by_position : {false, true})
        for (std::size_t i = 0; i < duel.size(); ++i)
            for (const BoundKey& bound : duel[i])
                if (bound.by_position == by_position && matches(bound, key)) return &duel_controls[i];
    return nullptr;
}

}  // namespace vornlisk
