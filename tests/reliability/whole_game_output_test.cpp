// A whole game headless, its sound written with --audio-out and pictures
// taken on the way, compared byte for byte with the files the game made
// when these values were recorded. Anything that changes how sound is
// rendered or pictures are stored (a faster emulator loop, a new PNG
// encoder) must leave every file as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "reliability/game_script.h"
#include "support/run_program.h"

namespace vornlisk {
namespace {

using testing::describe;
using testing::TempFolder;

// FNV-1a, 64 bits: enough to tell any change of a file.
std::uint64_t file_hash(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

struct ExpectedFile {
    const char* name;
    std::uintmax_t size;
    std::uint64_t hash;
};

// The script of one whole game with pictures inserted at the times given:
// the title with the tune playing, the menu, the duel under way, the replay
// question and the farewell.
std::string script_with_shots() {
    const testing::RoundScript game = testing::whole_games_script(1);
    const std::pair<std::int64_t, const char*> shots[] = {
        {6'000, "title.png"}, {14'000, "menu.png"}, {16'000, "duel.png"}, {50'000, "replay.png"}};
    std::string script;
    std::int64_t now_ms = 0;
    std::size_t next_shot = 0;
    std::size_t at = 0;
    while (at < game.text.size()) {
        const std::size_t end = game.text.find('\n', at) + 1;
        const std::string line = game.text.substr(at, end - at);
        at = end;
        if (line.rfind("wait ", 0) != 0) {
            script += line;
            continue;
        }
        std::int64_t wait_ms = std::stoll(line.substr(5));
        while (next_shot < std::size(shots) && now_ms + wait_ms >= shots[next_shot].first) {
            const std::int64_t part = shots[next_shot].first - now_ms;
            if (part > 0) script += "wait " + std::to_string(part) + "\n";
            script += std::string("shot ") + shots[next_shot].second + "\n";
            now_ms += part;
            wait_ms -= part;
            ++next_shot;
        }
        if (wait_ms > 0) script += "wait " + std::to_string(wait_ms) + "\n";
        now_ms += wait_ms;
    }
    return script;
}

TEST(WholeGameOutput, sound_and_pictures_of_a_whole_game_are_byte_for_byte_the_recorded_ones) {
    TempFolder folder;
    const auto run = testing::run_script(folder, script_with_shots(), {"--audio-out", "game.wav"});
    ASSERT_EQ(run.exit_status, 0) << describe(run);
    const ExpectedFile expected[] = {
        // The casts typed into the answer past the duel fill its 255
        // characters over four rows before they beep.
        {"game.wav", 7111746, 4548383602690145980ull}, {"title.png", 996, 16975045963327087003ull},
        {"menu.png", 1330, 7456174288613928955ull},    {"duel.png", 2598, 3277475534504492912ull},
        {"replay.png", 1402, 7727490033017079134ull},
    };
    for (const ExpectedFile& file : expected) {
        const auto path = folder / file.name;
        ASSERT_TRUE(std::filesystem::exists(path)) << file.name;
        EXPECT_EQ(std::filesystem::file_size(path), file.size) << file.name;
        EXPECT_EQ(file_hash(path), file.hash) << file.name << " differs from the recorded file";
    }
}

}  // namespace
}  // namespace vornlisk
