/*
 * Checks how bytes sent to the ports change the palette, then checks the built-in colour tables by
 * themselves. The port tests start in 320x200 mode, where the palette equals
 * vga_default_256_colours, so an entry that was not written can be compared with that table. An
 * index goes to 0x3C8 and the components follow through 0x3C9 in the order red, green, blue. The
 * position within a triple carries over from one write to the next, which is why the order of the
 * writes matters throughout.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/palettes.h"
#include "platform/ports.h"
#include "screen_fixture.h"

namespace vornlisk::testing {
namespace {

class ColourRegistersTest : public ScreenTest {
protected:
    void SetUp() override { set_screen_mode(ScreenMode::Graphics320x200); }
};

TEST_F(ColourRegistersTest, write_index_then_triples_set_consecutive_entries) {
    port_out(0x3C8, 10);
    // Seven values make two whole triples and the red of a third, so entry 12 changes in red alone
    // and keeps its default green and blue. A component takes effect at once, without waiting for
    // its triple to be complete.
    for (std::uint8_t value : std::initializer_list<std::uint8_t>{1, 2, 3, 4, 5, 6, 7})
        port_out(0x3C9, value);
    EXPECT_EQ(display.palette[10], (Rgb{1, 2, 3}));
    EXPECT_EQ(display.palette[11], (Rgb{4, 5, 6}));
    EXPECT_EQ(display.palette[12], (Rgb{7, vga_default_256_colours[12].g, vga_default_256_colours[12].b}));
    EXPECT_EQ(display.palette[9], vga_default_256_colours[9]);
}

TEST_F(ColourRegistersTest, a_new_write_index_starts_again_with_red) {
    port_out(0x3C8, 5);
    port_out(0x3C9, 30);
    port_out(0x3C9, 31);
    // Entry 5 has received red and green when the index changes. If the position in the triple
    // were kept, 40 would be taken as a blue; instead it becomes the red of entry 7.
    port_out(0x3C8, 7);
    for (std::uint8_t value : std::initializer_list<std::uint8_t>{40, 41, 42}) port_out(0x3C9, value);
    EXPECT_EQ(display.palette[5], (Rgb{30, 31, vga_default_256_colours[5].b}));
    EXPECT_EQ(display.palette[7], (Rgb{40, 41, 42}));
}

TEST_F(ColourRegistersTest, components_keep_6_bits_and_the_index_wraps_after_255) {
    port_out(0x3C8, 255);
    // The low 6 bits count: 0xFF gives 63, 0x40 gives 0 and 0x3F stays 63. The second triple moves
    // on from entry 255 to entry 0.
    for (std::uint8_t value : std::initializer_list<std::uint8_t>{0xFF, 0x40, 0x3F, 9, 9, 9})
        port_out(0x3C9, value);
    EXPECT_EQ(display.palette[255], (Rgb{63, 0, 63}));
    EXPECT_EQ(display.palette[0], (Rgb{9, 9, 9}));
}

TEST_F(ColourRegistersTest, palette_writes_are_seen_and_the_read_index_changes_nothing) {
    std::uint64_t generation = display.generation;
    port_out(0x3C8, 1);
    port_out(0x3C9, 2);
    // One component is enough to raise the generation, even though the triple is unfinished.
    EXPECT_GT(display.generation, generation);

    const DisplayState before = display;
    // Red of entry 1 has been written, so the next data byte must be its green. Had 0x3C7 moved
    // the write position, the 3 would have landed in entry 4.
    port_out(0x3C7, 4);
    port_out(0x3C9, 3);  // still the write index's entry
    EXPECT_EQ(display.palette[1].g, 3);
    EXPECT_EQ(display.palette[4], before.palette[4]);
}

TEST_F(ColourRegistersTest, ports_of_the_synthesiser_reach_the_opl2_and_others_are_ignored) {
    test.machine.clock.advance(1234);
    // 0x228 selects the register and 0x229 gives its value; the recorded write carries the virtual
    // time, hence the advance beforehand.
    port_out(0x228, 0x20);
    port_out(0x229, 0x81);
    EXPECT_EQ(test.machine.opl.registers()[0x20], 0x81);
    ASSERT_FALSE(test.machine.opl.recent_writes().empty());
    EXPECT_EQ(test.machine.opl.recent_writes().back().at_ns, 1234);

    const DisplayState before = display;
    for (std::uint16_t port : std::initializer_list<std::uint16_t>{0x3C6, 0x3CA, 0x61, 0x388})
        port_out(port, 0x55);
    EXPECT_EQ(display.palette, before.palette);
    EXPECT_EQ(display.generation, before.generation);
}

TEST(PalettesTest, standard_colours_are_the_16_colour_table_and_black_above) {
    EXPECT_EQ(standard_16_colours[6], (Rgb{42, 21, 0}));
    EXPECT_EQ(standard_16_colours[8], (Rgb{21, 21, 21}));
    EXPECT_EQ(standard_16_colours[14], (Rgb{63, 63, 21}));
    // The table has 256 entries like any palette, so it can be compared with the display's palette
    // as a whole.
    for (int index = 16; index < 256; ++index) EXPECT_EQ(standard_16_colours[index], Rgb{}) << index;
}

TEST(PalettesTest, default_256_colours_are_the_standard_colours_grey_ramp_nine_hue_rings_and_black) {
    for (int index = 0; index < 16; ++index)
        EXPECT_EQ(vga_default_256_colours[index], standard_16_colours[index]);
    const int grey[] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int step = 0; step < 16; ++step) {
        const auto g = static_cast<std::uint8_t>(grey[step]);
        EXPECT_EQ(vga_default_256_colours[16 + step], (Rgb{g, g, g}));
    }
    // Each ring: the brightest component at the ring's brightness and the
    // dimmest at its lowest value throughout, starting at blue.
    const std::pair<int, int> rings[] = {{63, 0},  {63, 31}, {63, 45}, {28, 0}, {28, 14},
                                         {28, 20}, {16, 0},  {16, 8},  {16, 11}};
    for (int ring = 0; ring < 9; ++ring) {
        const auto [brightness, lowest] = rings[ring];
        // Rings follow the 16 standard colours and 16 greys: ring 0 starts at 32 and ring 8 at
        // 224. The last ring ends at 247, which leaves 248 to 255 black.
        const int first = 32 + 24 * ring;
        EXPECT_EQ(vga_default_256_colours[first],
                  (Rgb{std::uint8_t(lowest), std::uint8_t(lowest), std::uint8_t(brightness)}));
        for (int hue = 0; hue < 24; ++hue) {
            const Rgb c = vga_default_256_colours[first + hue];
            EXPECT_EQ(std::max({c.r, c.g, c.b}), brightness) << first + hue;
            EXPECT_EQ(std::min({c.r, c.g, c.b}), lowest) << first + hue;
        }
        // Magenta, red, yellow, green and cyan every four entries.
        const auto b = std::uint8_t(brightness), l = std::uint8_t(lowest);
        // With the start at blue, these are the six corners of the hue circle, where every
        // component is at either its highest or its lowest value.
        EXPECT_EQ(vga_default_256_colours[first + 4], (Rgb{b, l, b}));
        EXPECT_EQ(vga_default_256_colours[first + 8], (Rgb{b, l, l}));
        EXPECT_EQ(vga_default_256_colours[first + 12], (Rgb{b, b, l}));
        EXPECT_EQ(vga_default_256_colours[first + 16], (Rgb{l, b, l}));
        EXPECT_EQ(vga_default_256_colours[first + 20], (Rgb{l, b, b}));
    }
    // Samples between the corners, which the checks above leave open: the second entry of ring 0,
    // the second of ring 2 (32 + 48 + 1) and the last of ring 8.
    EXPECT_EQ(vga_default_256_colours[33], (Rgb{16, 0, 63}));
    EXPECT_EQ(vga_default_256_colours[81], (Rgb{49, 45, 63}));
    EXPECT_EQ(vga_default_256_colours[247], (Rgb{11, 12, 16}));
    for (int index = 248; index < 256; ++index) EXPECT_EQ(vga_default_256_colours[index], Rgb{}) << index;
}

}  // namespace
}  // namespace vornlisk::testing
