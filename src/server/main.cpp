/*
 * Turns the command line into an exit status: 2 for options that do not parse, 0 after the help or
 * version text, 1 for a standard exception, otherwise what run_server returns.
 */
#include <cstdio>
#include <exception>

#include "server/server.h"
#include "server/server_options.h"

int main(int argc, char** argv) {
    try {
        const auto parsed = vornlisk::server::parse_server_options(argc, argv);
        if (!parsed.ok()) {
            std::fprintf(stderr, "vornlisk-server: %s\n", parsed.error.c_str());
            return 2;
        }
        // Help wins when both texts are asked for.
        if (parsed.options.help) {
            std::fputs(vornlisk::server::server_help_text().c_str(), stdout);
            return 0;
        }
        if (parsed.options.version) {
            std::fputs(vornlisk::server::server_version_text().c_str(), stdout);
            return 0;
        }
        return vornlisk::server::run_server(parsed.options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vornlisk-server: %s\n", error.what());
        return 1;
    }
}
