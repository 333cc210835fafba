// libFuzzer target: paints each input as a sprite file on a fresh machine.
// Refusals, run-time errors and silent stops are all fine; a crash, a
// sanitizer report or a hang is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/gif_reader.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace {

namespace fs = std::filesystem;

// Ends the program at its first wait (the run-time error report's), the way
// a user closing the window would.
class QuittingHost : public vornlisk::Host {
public:
    void pace(vornlisk::Machine& machine) override { machine.request_quit(); }
};

// Drive A: is a temporary folder holding the one input file.
const fs::path& drive_folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "vornlisk-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(drive_folder() / "FUZZ.GIF", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    QuittingHost host;
    vornlisk::MachineOptions options;
    options.drive_a = drive_folder();
    vornlisk::Machine machine(host, options);
    vornlisk::MachineScope scope(machine);
    try {
        vornlisk::set_screen_mode(vornlisk::ScreenMode::Graphics320x200);
        vornlisk::paint_gif_file("FUZZ");
    } catch (const vornlisk::ProgramEnd&) {
    }
    return 0;
}
