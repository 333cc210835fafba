/*
 * Tests the include rules in three ways: on the real source tree, on the layer table itself, and
 * on small trees written to the temporary folder. The table of cases at the end drives OneInclude,
 * which writes one file holding the include in question, runs include_violations over the tree and
 * compares the whole report. The expected texts repeat the permitted folders and shared headers in
 * the order of the tables in include_rules.cpp, so a change to those tables has to be followed
 * here.
 */
#include "structure/include_rules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "support/case_name.h"

namespace vornlisk::testing {
namespace {

TEST(IncludeRules, hold_across_the_source_tree) {
    // The root is src itself, since the rules take their folders from paths relative to it.
    const std::vector<std::string> faults =
        include_violations(std::filesystem::path(VORNLISK_SOURCE_DIR) / "src");
    // Each fault becomes a failure of its own, so one run lists them all and not just the first.
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// Each layer includes only layers listed before it, so no chain of includes
// can come back to where it started.
TEST(IncludeRules, the_layers_depend_one_way) {
    // Holds the layers already passed. A name that is missing from it is listed further up, or is
    // no layer at all.
    std::set<std::string> below;
    for (const Layer& layer : layers()) {
        for (const std::string& used : layer.may_include)
            EXPECT_TRUE(below.count(used))
                << "'" << layer.folder << "' includes '" << used << "', not below it";
        // Added only after its own list was checked, so a layer that names itself would fail as
        // well.
        below.insert(layer.folder);
    }
}

// One row of the table below: a file to write, the line to put in it and the report to expect. The
// name becomes part of the test's name and has to differ from row to row.
struct IncludeCase {
    const char* name;
    const char* file;  // relative to src/
    const char* include_line;
    const char* fault;  // the report for line 3 after "src/FILE:3: ", or "" for none
};

// Gives each case an empty tree of its own and removes it afterwards.
class OneInclude : public ::testing::TestWithParam<IncludeCase> {
protected:
    // The process id keeps test programs that run at the same time out of each other's folder.
    OneInclude()
        : root(std::filesystem::temp_directory_path() / ("vornlisk-includes-" + std::to_string(::getpid()))) {
        // Clears what a run that broke off may have left under the same process id; an old file
        // there would add its own reports. Removing a folder that does not exist is no error.
        std::filesystem::remove_all(root);
    }
    ~OneInclude() override { std::filesystem::remove_all(root); }
    // Takes the place of src/, so a case's file path is exactly what the rules see as the relative
    // path.
    std::filesystem::path root;
};

// The include stands on line 3, after a line that is not an include and one
// that may always stand.
TEST_P(OneInclude, is_reported_with_its_file_and_line_when_it_breaks_a_rule) {
    const IncludeCase& c = GetParam();
    const std::filesystem::path file = root / c.file;
    // Must come first, because opening a file for writing does not create the folders above it.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary that ends with this statement, which flushes and closes the file
    // before include_violations reads it.
    std::ofstream(file) << "#pragma once\n#include <string>\n" << c.include_line << "\n";
    const std::vector<std::string> faults = include_violations(root);
    if (std::string(c.fault).empty()) {
        // front() is evaluated only when the expectation fails, and then the list is not empty.
        EXPECT_TRUE(faults.empty()) << faults.front();
    } else {
        // Has to be an ASSERT: with no report at all the test must stop here, before front() reads
        // from an empty vector. Exactly one also shows that neither of the first two lines was
        // reported.
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults.front(), "src/" + std::string(c.file) + ":3: " + c.fault);
    }
}

// Both outcomes are covered for the rules, as in enet/enet.h being refused in lockstep.cpp and
// allowed in enet_session.cpp. Some rows reach the second stage: host/web may include host/net by
// its layer, so "host/net/enet_session.h" passes the table and is stopped by connection_fault.
// Others test the parsing: "  #  include" in duel_loop.cpp is still recognised and refused, as
// flow is not among duel's data and platform, while a line starting with "//" is no include and
// gives no report.
INSTANTIATE_TEST_SUITE_P(
    Cases, OneInclude,
    ::testing::Values(
        IncludeCase{"platform_includes_the_game", "platform/timing.cpp", "#include \"flow/screen_cycle.h\"",
                    "platform may not include \"flow/screen_cycle.h\" (it may include nothing else)"},
        IncludeCase{"platform_includes_a_host", "platform/machine.cpp", "#include \"host/common/options.h\"",
                    "platform may not include \"host/common/options.h\" (it may include nothing else)"},
        IncludeCase{"platform_includes_sdl", "platform/sound.cpp", "#include <SDL2/SDL.h>",
                    "only host/sdl includes SDL (<SDL2/SDL.h>)"},
        IncludeCase{"common_host_includes_emscripten", "host/common/wall_pacer.cpp",
                    "#include <emscripten/emscripten.h>",
                    "only host/web includes emscripten (<emscripten/emscripten.h>)"},
        IncludeCase{
            "web_host_includes_the_window_host", "host/web/web_host.cpp",
            "#include \"host/sdl/argb_frame.h\"",
            "host/web may not include \"host/sdl/argb_frame.h\" (it may include host/common, flow, duel, "
            "assets, presentation, data, platform, room, host/net)"},
        IncludeCase{"the_lockstep_includes_enet", "host/net/lockstep.cpp", "#include <enet/enet.h>",
                    "only network play's connections include ENet and Boost (<enet/enet.h>)"},
        IncludeCase{"the_page_includes_the_enet_session", "host/web/web_main.cpp",
                    "#include \"host/net/enet_session.h\"",
                    "the lockstep part of host/net and the page do not include network play's connections "
                    "(\"host/net/enet_session.h\")"},
        IncludeCase{"the_room_link_includes_beast", "host/net/room_link.cpp", "#include <boost/beast.hpp>",
                    "only network play's connections include ENet and Boost (<boost/beast.hpp>)"},
        IncludeCase{"the_page_plays_with_the_lockstep", "host/web/web_host.h",
                    "#include \"host/net/lockstep.h\"", ""},
        IncludeCase{"the_enet_session_includes_enet", "host/net/enet_session.cpp", "#include <enet/enet.h>",
                    ""},
        IncludeCase{"game_includes_a_host", "duel/spells.cpp", "#include \"host/sdl/sdl_host.h\"",
                    "duel may not include \"host/sdl/sdl_host.h\" (it may include data, platform)"},
        IncludeCase{"duel_includes_flow_above_it", "duel/duel_loop.cpp", "  #  include \"flow/game_over.h\"",
                    "duel may not include \"flow/game_over.h\" (it may include data, platform)"},
        IncludeCase{"assets_include_the_duel", "assets/sprite_set.cpp", "#include \"duel/duel.h\"",
                    "assets may not include \"duel/duel.h\" (it may include data, platform)"},
        IncludeCase{"data_includes_presentation", "data/data_items.cpp", "#include \"presentation/intro.h\"",
                    "data may not include \"presentation/intro.h\" (it may include platform)"},
        IncludeCase{"duel_and_assets_are_apart", "duel/spells.cpp", "#include \"assets/sprite_set.h\"",
                    "duel may not include \"assets/sprite_set.h\" (it may include data, platform)"},
        IncludeCase{"presentation_and_assets_are_apart", "presentation/intro.cpp",
                    "#include \"assets/gif_reader.h\"",
                    "presentation may not include \"assets/gif_reader.h\" (it may include data, platform)"},
        IncludeCase{"game_includes_a_platform_internal", "presentation/title_tune.cpp",
                    "#include \"platform/virtual_clock.h\"",
                    "\"platform/virtual_clock.h\" is the platform's own; the game includes only display.h, "
                    "files.h, keyboard.h, mouse.h, ports.h, program_ending.h, random.h, screen_mode.h, "
                    "sound.h, sprite_buffer.h, timing.h"},
        IncludeCase{"common_host_includes_the_headless_host", "host/common/game_run.cpp",
                    "#include \"host/headless/wav_writer.h\"",
                    "host/common may not include \"host/headless/wav_writer.h\" (it may include flow, duel, "
                    "assets, presentation, data, platform, computer, room)"},
        IncludeCase{"game_includes_the_computer", "duel/duel_loop.cpp", "#include \"computer/computer.h\"",
                    "duel may not include \"computer/computer.h\" (it may include data, platform)"},
        IncludeCase{
            "flow_includes_the_computer", "flow/main_menu.cpp", "#include \"computer/computer.h\"",
            "flow may not include \"computer/computer.h\" (it may include duel, assets, presentation, "
            "data, platform)"},
        IncludeCase{"computer_reads_the_platform", "computer/computer.cpp",
                    "#include \"platform/keyboard.h\"",
                    "computer may not include \"platform/keyboard.h\" (it may include data)"},
        IncludeCase{"computer_includes_a_host", "computer/computer.cpp", "#include \"host/common/options.h\"",
                    "computer may not include \"host/common/options.h\" (it may include data)"},
        IncludeCase{"common_host_drives_the_computer", "host/common/computer_input.cpp",
                    "#include \"computer/computer.h\"", ""},
        IncludeCase{"window_host_includes_the_headless_host", "host/sdl/window_main.cpp",
                    "#include \"host/headless/headless_host.h\"",
                    "host/sdl may not include \"host/headless/headless_host.h\" (it may include host/net, "
                    "host/common, flow, duel, assets, presentation, data, platform, room, computer)"},
        IncludeCase{
            "network_play_includes_the_window_host", "host/net/lockstep.cpp",
            "#include \"host/sdl/sdl_host.h\"",
            "host/net may not include \"host/sdl/sdl_host.h\" (it may include host/common, flow, duel, "
            "assets, presentation, data, platform, room)"},
        IncludeCase{"room_rules_include_network_play", "room/room_rules.cpp",
                    "#include \"host/net/net_messages.h\"",
                    "room may not include \"host/net/net_messages.h\" (it may include nothing else)"},
        IncludeCase{"a_host_includes_network_play", "host/headless/headless_host.h",
                    "#include \"host/net/lockstep.h\"", ""},
        IncludeCase{"a_folder_outside_src", "flow/menu.cpp", "#include \"support/test_machine.h\"",
                    "\"support/test_machine.h\" is in no folder of src/"},
        IncludeCase{"flow_includes_everything_below", "flow/main_menu.cpp", "#include \"duel/duel.h\"", ""},
        IncludeCase{"duel_includes_the_data", "duel/spells.cpp", "#include \"data/data_items.h\"", ""},
        IncludeCase{"game_includes_a_shared_platform_header", "assets/gif_reader.cpp",
                    "#include \"platform/files.h\"", ""},
        IncludeCase{"a_header_beside_the_file", "duel/arena.cpp", "#include \"arena.h\"", ""},
        IncludeCase{"window_host_includes_sdl", "host/sdl/window_view.h", "#include <SDL.h>", ""},
        IncludeCase{"web_host_includes_emscripten", "host/web/web_main.cpp",
                    "#include <emscripten/emscripten.h>", ""},
        IncludeCase{"main_includes_the_hosts", "main.cpp", "#include \"host/headless/headless_main.h\"", ""},
        IncludeCase{"the_hosts_build_the_machine", "host/common/game_run.cpp",
                    "#include \"platform/machine.h\"", ""},
        IncludeCase{"a_commented_out_include", "duel/spells.cpp", "// #include \"flow/game_over.h\"", ""}),
    vornlisk::testing::case_name);

TEST(IncludeRules, a_folder_without_a_layer_is_reported) {
    // The prefix differs from that of OneInclude, so the two never share a tree even within one
    // process.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vornlisk-layers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "extras");
    // The include would be allowed in a game folder, so it is the folder alone that causes the
    // report.
    std::ofstream(root / "extras" / "bonus.cpp") << "#include \"platform/display.h\"\n";
    const std::vector<std::string> faults = include_violations(root);
    // Removed before the check, because a failing ASSERT returns at once and would leave the
    // folder behind.
    std::filesystem::remove_all(root);
    // Comparing the whole vector also shows that the file's include was not reported on top.
    ASSERT_EQ(faults, std::vector<std::string>{
                          "src/extras/bonus.cpp:1: the folder extras has no place in the layers"});
}

}  // namespace
}  // namespace vornlisk::testing
