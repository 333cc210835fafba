// The hot screen services against the bare loops over the same bytes: the
// ratio shows what the services add.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/display.h"
#include "support/test_machine.h"

namespace {

using vornlisk::testing::TestMachine;

constexpr int sprite_extent = 47;  // a duellist

// Draws the sprite on the current screen and captures it from there, so the caller sets up the
// machine and a graphics mode first.
vornlisk::SpriteBuffer duellist_sprite() {
    // Boxes of one pixel each; the colour wraps at 256, so the last corner (46, 46) gives 322 +
    // 138 = 460, stored as 204.
    for (int y = 0; y < sprite_extent; ++y)
        for (int x = 0; x < sprite_extent; ++x) vornlisk::fill_box(x, y, x, y, (x * 7 + y * 3) & 0xFF);
    vornlisk::SpriteBuffer sprite(4 + sprite_extent * sprite_extent);
    vornlisk::capture_sprite(0, 0, sprite_extent - 1, sprite_extent - 1, sprite);
    return sprite;
}

void put_sprite_47x47(benchmark::State& state) {
    TestMachine test;
    vornlisk::set_screen_mode(vornlisk::ScreenMode::Graphics320x200);
    const vornlisk::SpriteBuffer sprite = duellist_sprite();
    for (auto _ : state) vornlisk::put_sprite(135, 20, sprite);
    benchmark::DoNotOptimize(test.machine.display.picture.data());
}
BENCHMARK(put_sprite_47x47);

// The peer of put_sprite: the same rectangle in a picture 320 bytes wide, whose first byte is at
// 20 * 320 + 135 = 6535.
void bare_xor_47x47(benchmark::State& state) {
    std::vector<std::uint8_t> picture(320 * 200), sprite(sprite_extent * sprite_extent, 0x5A);
    for (auto _ : state) {
        for (int y = 0; y < sprite_extent; ++y) {
            std::uint8_t* row = picture.data() + (20 + y) * 320 + 135;
            const std::uint8_t* source = sprite.data() + y * sprite_extent;
            for (int x = 0; x < sprite_extent; ++x) row[x] ^= source[x];
        }
        // Without this barrier the compiler could merge the XORs of successive iterations, as two
        // of them cancel out.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bare_xor_47x47);

void fill_box_full_screen(benchmark::State& state) {
    TestMachine test;
    vornlisk::set_screen_mode(vornlisk::ScreenMode::Graphics640x350);
    int colour = 0;
    // The box overhangs the 640x350 screen on all four sides. The colour runs from 1 to 15 and
    // then 0, so successive fills differ.
    for (auto _ : state) vornlisk::fill_box(-5, -5, 700, 400, ++colour & 15);
    benchmark::DoNotOptimize(test.machine.display.picture.data());
}
BENCHMARK(fill_box_full_screen);

void bare_fill_full_screen(benchmark::State& state) {
    std::vector<std::uint8_t> picture(640 * 350);
    std::uint8_t colour = 0;
    for (auto _ : state) {
        // The byte wraps from 255 to 0, which keeps the cycle of 16 colours even, since 256 is a
        // multiple of 16.
        std::fill(picture.begin(), picture.end(), ++colour & 15);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(bare_fill_full_screen);

void write_display_byte_whole_screen(benchmark::State& state) {
    TestMachine test;
    vornlisk::set_screen_mode(vornlisk::ScreenMode::Graphics320x200);
    for (auto _ : state)
        for (std::int32_t offset = 0; offset < 64000; ++offset)
            vornlisk::write_display_byte(offset, static_cast<std::uint8_t>(offset));
    benchmark::DoNotOptimize(test.machine.display.picture.data());
}
BENCHMARK(write_display_byte_whole_screen);

void bare_store_whole_screen(benchmark::State& state) {
    std::vector<std::uint8_t> picture(64000);
    for (auto _ : state) {
        for (std::int32_t offset = 0; offset < 64000; ++offset) {
            picture[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(offset);
            // Inside the inner loop on purpose: each store has to be made by itself, as in the
            // service called once per byte, and cannot be joined into a block copy or fill.
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(bare_store_whole_screen);

}  // namespace
