/*
 * Checks that sprites are cut from the painted screen into the right buffers, and that New Game
 * loads six of them and goes on to the duel. A picture has to be painted before it is captured,
 * because the capture reads the screen and not the file. The results land in the global
 * sprite_set, with sprite_index telling how far the loading came. The first tests use generated
 * pictures, the last one the files in the source tree's drive_a folder.
 */
#include "assets/sprite_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "assets/gif_reader.h"
#include "assets/gif_test_support.h"
#include "data/records.h"
#include "flow/new_game.h"
#include "platform/display.h"
#include "platform/palettes.h"
#include "support/case_name.h"

namespace vornlisk::testing {
namespace {

// A file whose image of the given size and place shows pixel values 1 + (x + y) % 3.
Bytes picture_file(int left, int top, int width, int height, std::uint8_t background) {
    // The pattern starts at the image's own corner, wherever it lies on the screen: the first row
    // runs 1, 2, 3, 1 and the second 2, 3, 1, 2. A shift by one row or column therefore shows.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::uint8_t>(1 + (x + y) % 3));
    HandMadeGif file;
    file.left = static_cast<std::int16_t>(left);
    file.top = static_cast<std::int16_t>(top);
    file.width = static_cast<std::int16_t>(width);
    file.height = static_cast<std::int16_t>(height);
    file.background = background;
    // The 2 has to agree with HandMadeGif's min_code_size, which is left at its default. Two bits
    // are enough for the pixel values 1 to 3.
    file.image_data = gif::sub_blocks(gif::lzw_encode(pixels, 2));
    return file.bytes();
}

struct CaptureCase {
    const char* name;
    int sprite_index;
    int left, top, width, height;
};

class SpriteCapture : public PaintingTest, public ::testing::WithParamInterface<CaptureCase> {};

// Maps the loading order to the buffers: 0 to 3 are the spells, stored one place higher, so index
// 0 is spell_sprites[1]; 4 is KALDREN and 5 is BRYX.
const SpriteBuffer& buffer_of(int index) {
    if (index < 4) return sprite_set.spell_sprites[static_cast<std::size_t>(index + 1)];
    return index == 4 ? sprite_set.kaldren_sprite : sprite_set.bryx_sprite;
}

// Whatever the image's place and size, the sprite is the screen's top-left
// corner: the image where it covers it, the background elsewhere.
TEST_P(SpriteCapture, takes_the_top_left_corner_of_the_screen) {
    const CaptureCase& c = GetParam();
    ASSERT_EQ(paint(picture_file(c.left, c.top, c.width, c.height, 3)), std::nullopt);
    capture_sprite_by_index(c.sprite_index);
    // Spell sprites are 19 pixels square and duellists 48, whatever the size of the image in the
    // file.
    const int extent = c.sprite_index < 4 ? 19 : 48;
    const SpriteBuffer& sprite = buffer_of(c.sprite_index);
    ASSERT_EQ(sprite.width, extent);
    ASSERT_EQ(sprite.height, extent);
    for (int y = 0; y < extent; ++y) {
        for (int x = 0; x < extent; ++x) {
            const bool inside = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
            // For an image at (2, 3), the screen pixel (4, 3) is 1 + 2 % 3 = 3 and (3, 4) the
            // same, while (0, 0) lies outside and shows the background.
            const int expected = inside ? 1 + (x - c.left + y - c.top) % 3 : 3;
            ASSERT_EQ(sprite.pixels[static_cast<std::size_t>(y * extent + x)], expected) << x << ", " << y;
        }
    }
}

// The first image starts beyond the 19-pixel corner, so that sprite is all background. The last
// covers columns 2 to 41 and rows 3 to 42, which leaves background on all four sides of the
// 48-pixel square.
INSTANTIATE_TEST_SUITE_P(Rectangles, SpriteCapture,
                         ::testing::Values(CaptureCase{"image_away_from_the_corner", 0, 100, 50, 20, 20},
                                           CaptureCase{"smaller_image", 1, 0, 0, 10, 10},
                                           CaptureCase{"bigger_spell_image", 3, 0, 0, 30, 25},
                                           CaptureCase{"bigger_duellist_image", 4, 0, 0, 60, 50},
                                           CaptureCase{"smaller_duellist_image", 5, 2, 3, 40, 40}),
                         vornlisk::testing::case_name);

TEST_F(PaintingTest, capture_by_another_index_only_closes_the_file) {
    write_file(drive / ("TEST.gif"), picture_file(0, 0, 4, 4, 2));
    // Called directly because paint() would close the file, and the capture has to find it open to
    // show that it closes it.
    paint_gif_file("TEST");
    const SpriteSet before = sprite_set;
    capture_sprite_by_index(6);
    EXPECT_FALSE(test_machine.machine.drive_a.is_open());
    EXPECT_EQ(sprite_set.spell_sprites[1].pixels, before.spell_sprites[1].pixels);
    EXPECT_EQ(sprite_set.bryx_sprite.pixels, before.bryx_sprite.pixels);
}

constexpr const char* sprite_names[] = {"Spell1", "Spell2", "Spell3", "Spell4", "Kaldren2", "Bryx2"};

// Runs the loading from New Game's starting point; the duel it starts runs
// until the test host closes the program.
std::optional<ExitStatus> load_and_duel(TestMachine& test_machine) {
    test_machine.host.idle_limit_ns = 50'000'000;
    // play_new_game takes the sprite names from the data items, so their read position must stand
    // at that list first.
    data_items.move_to_sprite_list();
    return run_until_end([] { play_new_game(); });
}

TEST_F(PaintingTest, loading_fills_the_buffers_in_file_order_and_starts_the_duel) {
    // The single image pixel lies at (100, 100), outside even the 48-pixel corner, so each sprite
    // is one solid colour from 11 to 16. A file loaded into the wrong buffer shows at once.
    for (int i = 0; i < 6; ++i)
        write_file(drive / (std::string(sprite_names[i]) + ".gif"),
                   picture_file(100, 100, 1, 1, static_cast<std::uint8_t>(11 + i)));
    EXPECT_EQ(load_and_duel(test_machine), ExitStatus::Normal);
    EXPECT_EQ(sprite_index, 5);
    EXPECT_GT(test_machine.host.pacing_points, 0u) << "the duel loop never ran";
    for (int i = 0; i < 6; ++i) {
        const SpriteBuffer& sprite = buffer_of(i);
        EXPECT_EQ(sprite.pixels,
                  std::vector<std::uint8_t>(sprite.pixels.size(), static_cast<std::uint8_t>(11 + i)))
            << sprite_names[i];
    }
}

TEST_F(PaintingTest, a_file_changed_on_disk_shows_its_new_picture_at_the_next_loading) {
    for (const std::uint8_t background : std::initializer_list<std::uint8_t>{1, 2}) {
        write_file(drive / ("Spell1.gif"), picture_file(0, 0, 1, 1, background));
        paint_gif_file("Spell1");
        capture_sprite_by_index(0);
        // Pixel 0 belongs to the 1x1 image and is 1 both times, so the background is read from the
        // pixel next to it.
        EXPECT_EQ(sprite_set.spell_sprites[1].pixels[1], background);
    }
}

TEST_F(PaintingTest, a_refused_file_ends_the_loading_with_its_message) {
    for (int i = 0; i < 6; ++i)
        write_file(drive / (std::string(sprite_names[i]) + ".gif"), picture_file(0, 0, 1, 1, 1));
    // Replaces the valid file just written. The index is zero-based and stays at the file that was
    // refused, so the check below expects 2 for Spell3.
    write_file(drive / ("Spell3.gif"), Bytes{'G', 'I', 'F', '8', '9', 'a'});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_and_duel(test_machine), ExitStatus::Error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "vornlisk: A:\\Spell3.gif (" + (drive / "Spell3.gif").string() + "): Not a GIF87a file.\n");
    EXPECT_EQ(sprite_index, 2);
}

// Runs on the real drive_a folder instead of a temporary one. bundled_drive is static because the
// constructor calls it before the machine exists, and a test uses it again for a second machine.
class BundledSprites : public ::testing::Test {
protected:
    BundledSprites() : test_machine(bundled_drive()) { set_screen_mode(ScreenMode::Graphics320x200); }
    static MachineOptions bundled_drive() {
        MachineOptions options;
        options.drive_a = std::filesystem::path(VORNLISK_SOURCE_DIR) / "drive_a";
        return options;
    }
    TestMachine test_machine;
};

// The duel runs in Bryx2's colours and draws each sprite by XOR onto the
// arena's colour 8: the arena, bar and text colours 0 to 15 must stay the
// standard ones, and every sprite colour must look the same at p XOR 8.
TEST_F(BundledSprites, load_and_start_the_duel_in_colours_made_for_it) {
    DisplayState in_duel;
    // Copies the display while the duel is running; load_and_duel returns after the program has
    // ended.
    test_machine.host.at_ms(1, [&](Machine& m) { in_duel = m.display; });
    EXPECT_EQ(load_and_duel(test_machine), ExitStatus::Normal);
    Palette bryx_colours;
    {
        // Painting Bryx2 alone on a fresh machine gives the colours to expect. A register that an
        // earlier sprite file changed and Bryx2 doesn't set would make the two palettes differ.
        TestMachine reference(bundled_drive());
        set_screen_mode(ScreenMode::Graphics320x200);
        paint_gif_file("Bryx2");
        bryx_colours = reference.machine.display.palette;
    }
    EXPECT_TRUE(in_duel.palette == bryx_colours);
    const Palette& palette = in_duel.palette;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(palette[i], standard_16_colours[i]) << "colour " << i;
    for (int i = 0; i < 6; ++i) {
        const SpriteBuffer& sprite = buffer_of(i);
        const int extent = i < 4 ? 19 : 48;
        ASSERT_EQ(sprite.width * sprite.height, extent * extent) << sprite_names[i];
        int drawn = 0;
        for (const std::uint8_t p : sprite.pixels) {
            // Colour 0 leaves the arena as it is, since 0 XOR 8 is 8, so it is exempt from the
            // colour rules.
            if (p == 0) continue;
            ++drawn;
            EXPECT_GE(p, 16) << sprite_names[i] << " uses an arena colour";
            // The XOR pairs colours: 16 is seen as 24 on the arena and 24 as 16, so both registers
            // must hold the same colour.
            EXPECT_EQ(palette[p], palette[p ^ 8]) << sprite_names[i] << " colour " << int{p};
        }
        // Without this an empty sprite would pass the loop. The bound is 45 pixels for a spell and
        // 288 for a duellist.
        EXPECT_GT(drawn, extent * extent / 8) << sprite_names[i];
    }
    EXPECT_NE(sprite_set.kaldren_sprite.pixels, sprite_set.bryx_sprite.pixels);
    // Both duellists stand on the arena, drawn in sprite colours.
    const auto sprite_coloured =
        std::count_if(in_duel.picture.begin(), in_duel.picture.end(), [](std::uint8_t p) { return p >= 16; });
    const auto drawn_in = [](const SpriteBuffer& sprite) {
        return std::count_if(sprite.pixels.begin(), sprite.pixels.end(),
                             [](std::uint8_t p) { return p != 0; });
    };
    // XOR with a colour below 16 leaves the higher bits alone, so a sprite pixel of 16 or more
    // stays at 16 or more on the screen. The sum is exact only while the two duellists don't
    // overlap and no spell is drawn.
    EXPECT_EQ(sprite_coloured, drawn_in(sprite_set.kaldren_sprite) + drawn_in(sprite_set.bryx_sprite));
}

}  // namespace
}  // namespace vornlisk::testing
