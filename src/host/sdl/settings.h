#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "computer/computer_level.h"
#include "host/common/duel_controls.h"
#include "host/common/key_repeat.h"
#include "host/sdl/key_bindings.h"
#include "host/sdl/user_folders.h"

namespace vornlisk {

// What the settings file can say. Only the window reads it; options on the
// command line win over it.
struct Settings {
    std::optional<int> scale;  // none: as the window would choose
    bool fullscreen = false;
    bool integer_scaling = false;
    bool mute = false;
    int volume_percent = 100;  // of the window's sound output only
    RepeatTiming repeat;
    KeyBindings keys = KeyBindings::defaults();
    Duellist first_pad = Duellist::Kaldren;        // the second gamepad plays the other
    ComputerSeats computer = ComputerSeats::None;  // the mages the computer plays
    ComputerLevel computer_level = ComputerLevel::Normal;
};

// The settings and one warning line for each thing that could not be used
// (without the "vornlisk: " in front). A setting that cannot be used keeps
// its default; a file that does not parse leaves every default; a missing
// file is no fault.
struct ReadSettings {
    Settings settings;
    std::vector<std::string> warnings;
    std::string scale_line;  // "FILE line N" of the scale it gave; empty if none
};
ReadSettings read_settings_file(const std::filesystem::path& path);
ReadSettings parse_settings(const std::string& text, const std::string& file_name);

// The file --write-config writes: every setting at its default, each with
// a comment.
std::string default_settings_text();

// Writes default_settings_text() to a new file at path, making its folder;
// an existing file is left alone. Returns what went wrong, or an empty text.
std::string write_default_settings(const std::filesystem::path& path);

}  // namespace vornlisk
