// Any bytes as a script: the parser either refuses them with a message that
// names a line or gives commands that all lie within a script's limits,
// every key it gives reads back from its recorded name and every shot name
// stays inside the shots folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "host/common/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornlisk;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParsedScript parsed = parse_script(text, "fuzz");
    if (!parsed.ok()) {
        if (!parsed.error.starts_with("script fuzz line ") || !parsed.script.commands.empty()) std::abort();
        return 0;
    }
    std::int64_t previous_ns = 0;
    for (const ScriptCommand& command : parsed.script.commands) {
        if (command.at_ns < previous_ns || command.at_ns > parsed.script.end_ns) std::abort();
        previous_ns = command.at_ns;
        if (command.kind == ScriptCommand::Kind::Shot) {
            const std::filesystem::path shot = std::filesystem::path(command.shot_name).lexically_normal();
            if (shot.is_absolute() || shot.empty() || *shot.begin() == "..") std::abort();
        }
        if (command.kind != ScriptCommand::Kind::Key) continue;
        const auto name = name_of_key(command.key);
        const auto again = name ? key_from_name(*name) : std::nullopt;
        if (!again || again->character != command.key.character ||
            again->scan_code != command.key.scan_code || again->modifier_only != command.key.modifier_only)
            std::abort();
    }
    if (parsed.script.end_ns > max_script_ms * 1'000'000) std::abort();
    return 0;
}
