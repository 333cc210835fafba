/*
 * Runs a machine in memory from a script and checks what has happened at given times of its
 * virtual clock. start() parses the script, opens a temporary folder for the output and builds
 * host, machine and scope; run_to() then paces the machine, and the script's commands take effect
 * as the time passes. The end of the program arrives as a thrown ProgramEnd, whose status run_to()
 * keeps for the test to look at.
 */
#include "host/headless/headless_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/audio_mixer.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/sound.h"
#include "support/png_reader.h"
#include "support/run_program.h"

namespace vornlisk {
namespace {

constexpr std::int64_t ms = 1'000'000;

// A machine in memory driven by a headless host, paced by hand in steps of
// one loop pass, as the game's loops would.
class HeadlessRun : public ::testing::Test {
protected:
    // A failed ASSERT leaves this method only, not the test that called it, and the machine is
    // then not built.
    void start(std::string_view script_text, bool with_audio = false) {
        ParsedScript parsed = parse_script(script_text, "test");
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        ASSERT_EQ(shots_.open(folder_.path()), "");
        std::optional<WavWriter> audio_out;
        MachineOptions options;
        if (with_audio) {
            audio_out.emplace();
            ASSERT_EQ(audio_out->open(folder_ / "out.wav", AudioMixer::sample_rate), "");
            options.audio = true;
        }
        // The host comes first because the machine is made from it, and the scope last because it
        // is made from the machine.
        host_.emplace(std::move(parsed.script), shots_, std::move(audio_out));
        machine_.emplace(*host_, options);
        scope_.emplace(*machine_);
    }
    // Paces until the virtual clock reaches the time; false once the
    // program has ended.
    bool run_to(std::int64_t at_ns) {
        // The clock moves one loop pass at a time, so it can stop at or a little past the time
        // asked for.
        try {
            while (machine_->clock.now_ns() < at_ns) machine_->pace(machine_->loop_pass_ns());
        } catch (const ProgramEnd& end) {
            ended_ = end.status;
            return false;
        }
        return true;
    }
    std::string buffered_characters() {
        // Taking a key removes it, so a second call gives just what was typed since the first.
        std::string keys;
        while (const auto key = machine_->keyboard.take()) keys += static_cast<char>(key->character);
        return keys;
    }

    // Members are destroyed in reverse order, so scope, machine and host go before the folder that
    // holds their output.
    testing::TempFolder folder_;
    ShotFolder shots_;
    std::optional<HeadlessHost> host_;
    std::optional<Machine> machine_;
    std::optional<MachineScope> scope_;
    std::optional<ExitStatus> ended_;
};

TEST_F(HeadlessRun, commands_run_when_their_time_has_come_in_order) {
    start("key a\nwait 10\nkey b\ntype cd\nwait 10\nkey e\n");
    ASSERT_TRUE(run_to(9 * ms));
    EXPECT_EQ(buffered_characters(), "a");
    // A command whose time is exactly now has run: the first wait ends at 10 ms, and b, c and d
    // come in one go. The second wait ends at 20 ms, so e is still missing at 19.75 ms.
    ASSERT_TRUE(run_to(10 * ms));
    EXPECT_EQ(buffered_characters(), "bcd");
    ASSERT_TRUE(run_to(19'750'000));
    EXPECT_EQ(buffered_characters(), "");
}

TEST_F(HeadlessRun, script_that_runs_out_ends_the_program_as_quit_does) {
    start("key a\nwait 20\n");
    ASSERT_TRUE(run_to(19'750'000));
    EXPECT_FALSE(run_to(60 * ms));
    EXPECT_EQ(ended_, ExitStatus::Normal);
    // The clock stands where the script ran out, not at the 60 ms asked for.
    EXPECT_EQ(machine_->clock.now_ns(), 20 * ms);
}

TEST_F(HeadlessRun, quit_ends_the_program_before_later_commands) {
    start("wait 5\nquit\nshot never.png\nwait 100\n");
    EXPECT_FALSE(run_to(100 * ms));
    EXPECT_EQ(ended_, ExitStatus::Normal);
    EXPECT_EQ(machine_->clock.now_ns(), 5 * ms);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "never.png"));
}

TEST_F(HeadlessRun, mouse_line_reaches_the_mouse_driver) {
    start("mouse 320 100 1\nwait 5\n");
    ASSERT_TRUE(run_to(1 * ms));
    EXPECT_EQ(machine_->mouse.pointer_x(), 320);
    EXPECT_EQ(machine_->mouse.pointer_y(), 100);
}

TEST_F(HeadlessRun, shot_writes_the_picture_at_its_time) {
    const std::filesystem::path path = folder_ / "a.png";
    start("wait 3\nshot a.png\nwait 10\n");
    set_screen_mode(ScreenMode::Graphics320x200);
    fill_box(0, 0, 319, 199, 4);
    ASSERT_TRUE(run_to(2 * ms));
    EXPECT_FALSE(std::filesystem::exists(path));
    // Drawn at 2 ms and so before the shot at 3 ms: the picture must have 7 at (0, 0) and still 4
    // at (10, 10), just outside this box.
    fill_box(0, 0, 9, 9, 7);
    ASSERT_TRUE(run_to(3 * ms));
    fill_box(0, 0, 319, 199, 1);  // after the shot: not in it
    const auto png = testing::read_indexed_png(path);
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.at(0, 0), 7);
    EXPECT_EQ(png.at(10, 10), 4);
}

TEST_F(HeadlessRun, sound_file_holds_every_sample_up_to_the_end) {
    start("wait 110\n", true);  // ends between two slices of rendered sound
    play_tone(1000, 5);
    EXPECT_FALSE(run_to(1000 * ms));
    // The file is read while the host still exists, so the end of the program alone must have
    // completed it, lengths in the header included.
    std::ifstream in(folder_ / "out.wav", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    constexpr std::size_t samples = AudioMixer::sample_rate * 110 / 1000;
    // A header of 44 bytes and 2 bytes a sample; the length may be off by one sample either way.
    ASSERT_GE(bytes.size(), 44 + 2 * samples - 2);
    EXPECT_LE(bytes.size(), 44 + 2 * samples + 2);
    // The length of the data is stored at byte 40, lowest byte first. Three bytes are enough for a
    // tenth of a second of sound.
    const auto data_bytes = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[40]) |
                                                       static_cast<unsigned char>(bytes[41]) << 8 |
                                                       static_cast<unsigned char>(bytes[42]) << 16);
    EXPECT_EQ(data_bytes, bytes.size() - 44);
    int changes = 0;  // a 1000 Hz square wave changes sign about 200 times in 0.1 s
    // The sign of a 16-bit sample is in its high byte, the second one. At i = 46, the second
    // sample, this compares byte 47 with byte 45 of the sample before.
    for (std::size_t i = 46; i + 1 < bytes.size(); i += 2)
        changes += (bytes[i + 1] < 0) != (bytes[i - 1] < 0);
    EXPECT_GT(changes, 150);
}

}  // namespace
}  // namespace vornlisk
