/*
 * Goes through the script's commands in order, passing over those that are not shots, and stops at
 * the first shot name with a slash or backslash, so later ones go unreported.
 */
#include "host/web/download_names.h"

namespace vornlisk {

std::string download_name_fault(const Script& script, std::string_view script_name) {
    for (const ScriptCommand& command : script.commands) {
        if (command.kind != ScriptCommand::Kind::Shot) continue;
        const std::string& name = command.shot_name;
        if (name.find_first_of("/\\") != std::string::npos)
            return "script " + std::string(script_name) + " line " + std::to_string(command.line) +
                   ": the page saves a shot as a download, which takes a plain file name, not " + name;
    }
    return "";
}

}  // namespace vornlisk
