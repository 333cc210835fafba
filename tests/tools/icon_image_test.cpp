#include "icon_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornlisk::icon {
namespace {

constexpr Rgba8 clear{0, 0, 0, 0};
constexpr Rgba8 red{240, 0, 0, 255};
constexpr Rgba8 blue{0, 0, 200, 255};

Image image_of(int size, std::vector<Rgba8> pixels) {
    return Image{.size = size, .pixels = std::move(pixels)};
}

struct ResampleCase {
    const char* name;
    Image from;
    int size;
    std::vector<Rgba8> expected;
};

TEST(IconImage, resampling_averages_the_covered_area_weighted_by_opacity) {
    const ResampleCase cases[] = {
        {"same_size_is_unchanged", image_of(2, {red, clear, blue, red}), 2, {red, clear, blue, red}},
        {"doubling_repeats_each_pixel",
         image_of(2, {red, clear, blue, red}),
         4,
         {red, red, clear, clear, red, red, clear, clear, blue, blue, red, red, blue, blue, red, red}},
        // Half of the area is clear: half as opaque, and the colour stays red
        // instead of darkening towards the clear pixels' black.
        {"halving_mixes_clear_and_colour_without_darkening",
         image_of(2, {red, clear, clear, red}),
         1,
         {{240, 0, 0, 128}}},
        {"halving_mixes_two_colours", image_of(2, {red, blue, red, blue}), 1, {{120, 0, 100, 255}}},
        // 3 to 2: each new pixel covers one old pixel whole and halves of
        // its neighbours, so the middle column counts half for each side.
        {"three_to_two_shares_the_middle_pixel",
         image_of(3, {red, blue, blue, red, blue, blue, red, blue, blue}),
         2,
         {{160, 0, 67, 255}, {0, 0, 200, 255}, {160, 0, 67, 255}, {0, 0, 200, 255}}},
        {"all_clear_stays_clear", image_of(2, {clear, clear, clear, clear}), 1, {clear}},
    };
    for (const ResampleCase& c : cases) {
        const Image result = resample(c.from, c.size);
        EXPECT_EQ(result.size, c.size) << c.name;
        ASSERT_EQ(result.pixels.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const Rgba8 got = result.pixels[i], want = c.expected[i];
            EXPECT_EQ(got, want) << c.name << " pixel " << i << ": got " << int(got.r) << "," << int(got.g)
                                 << "," << int(got.b) << "," << int(got.a);
        }
    }
}

TEST(IconImage, icon_is_drawn_from_the_sprite_art_on_a_clear_square) {
    const Image icon = draw_icon(std::string(VORNLISK_SOURCE_DIR) + "/art");
    ASSERT_EQ(icon.size, 64);
    ASSERT_EQ(icon.pixels.size(), 64u * 64u);
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}})
        EXPECT_EQ(icon.at(x, y), clear) << x << "," << y;
    // A good part of it is opaque, and the fireball's centre is its white-hot core.
    int opaque = 0;
    for (const Rgba8& p : icon.pixels) opaque += p.a == 255;
    EXPECT_GT(opaque, 64 * 64 / 4);
    EXPECT_EQ(icon.at(43 + 9, 43 + 9), (Rgba8{252, 252, 252, 255})) << "the fireball's centre is white";
    for (const int size : icon_sizes) EXPECT_EQ(resample(icon, size).pixels.size(), std::size_t(size * size));
}

TEST(IconImage, missing_art_is_reported) {
    EXPECT_THROW(draw_icon("/nonexistent-art-folder"), std::runtime_error);
}

}  // namespace
}  // namespace vornlisk::icon
