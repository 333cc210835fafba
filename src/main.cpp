/*
 * Turns the command line into options and lets one host run the program, with that host's result
 * as the exit status. main brackets run with the console's preparation and finish. run answers a
 * faulty command line, help or version itself, and otherwise picks the headless or the window
 * host. A std::exception ends in run as a message on stderr and the Error status, so main still
 * reaches finish_console.
 */
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/common/options.h"
#include "host/headless/headless_main.h"
#include "platform/os_services.h"
#include "platform/program_end.h"
#ifdef VORNLISK_HAVE_SDL
#include "host/sdl/window_main.h"
#endif

namespace {

int run_window_host([[maybe_unused]] int argc, [[maybe_unused]] const char* const* argv,
                    [[maybe_unused]] const vornlisk::Options& options) {
#ifdef VORNLISK_HAVE_SDL
    return vornlisk::run_window(argc, argv, options);
#else
    std::fputs(
        "vornlisk: this build has no window (built without SDL2); run vornlisk --headless --script FILE\n",
        stderr);
    return static_cast<int>(vornlisk::ExitStatus::Usage);
#endif
}

int run(int argc_given, char** argv_given) {
    try {
        // The options are UTF-8, as all the program's text is.
        const std::vector<std::string> arguments = vornlisk::os::utf8_arguments(argc_given, argv_given);
        // The pointers borrow the strings' storage, so arguments must stay alive and unchanged for
        // as long as argv is used.
        std::vector<const char*> argv;
        for (const std::string& argument : arguments) argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        // Counted from arguments, so the closing null pointer is left out: two arguments give argc
        // 2 and an argv of three entries.
        const int argc = static_cast<int>(arguments.size());
        const vornlisk::ParsedOptions parsed = vornlisk::parse_options(argc, argv.data());
        if (!parsed.ok()) {
            std::fprintf(stderr, "vornlisk: %s\n", parsed.error.c_str());
            return static_cast<int>(vornlisk::ExitStatus::Usage);
        }
        if (parsed.options.help) {
            std::fputs(vornlisk::help_text().c_str(), stdout);
            return 0;
        }
        if (parsed.options.version) {
            std::fputs(vornlisk::version_text().c_str(), stdout);
            return 0;
        }
        // write_config takes precedence over headless: with both set, the window host gets the
        // options.
        if (parsed.options.headless && !parsed.options.write_config)
            return vornlisk::run_headless(parsed.options);
        return run_window_host(argc, argv.data(), parsed.options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vornlisk: %s\n", error.what());
        return static_cast<int>(vornlisk::ExitStatus::Error);
    }
}

}  // namespace

int main(int argc_given, char** argv_given) {
    vornlisk::os::prepare_console();
    // Past a file-size limit (ulimit -f) a write fails with its error and is
    // reported as every write fault is, instead of the signal killing the
    // program halfway through a file.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const int status = run(argc_given, argv_given);
    vornlisk::os::finish_console(status);
    return status;
}
