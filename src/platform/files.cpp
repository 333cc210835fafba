/*
 * Hands the game's file operations to drive A: of the installed machine, which keeps the one open
 * file and its read position, so a MachineScope must be alive during each call.
 */
#include "platform/files.h"

#include "platform/machine.h"
#include "platform/utf8_path.h"

namespace vornlisk {

void open_binary(std::string_view path) { machine().drive_a.open(path); }
std::string read_bytes(int count) { return machine().drive_a.read(count); }
std::int16_t read_word() { return machine().drive_a.read_word(); }
void close_all_files() { machine().drive_a.close_all(); }
std::string open_file_location() {
    const DriveA& drive = machine().drive_a;
    if (drive.open_path().empty()) return {};
    return drive.open_name() + " (" + utf8_text(drive.open_path()) + ")";
}

}  // namespace vornlisk
