/*
 * Puts files, a folder and a symbolic link into a temporary folder, opens it as a ShotFolder and
 * compares the names that ScreenshotNames then gives. The numbers run on from one call to the
 * next, and a number whose name is taken is passed over.
 */
#include "host/common/screenshot_names.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/run_program.h"

namespace vornlisk {
namespace {

TEST(WindowScreenshotNames, numbers_count_on_and_skip_names_already_taken) {
    testing::TempFolder folder;
    std::ofstream(folder / "vornlisk-0002.png") << "taken";
    std::filesystem::create_directory(folder / "vornlisk-0003.png");
    ShotFolder shots;
    ASSERT_EQ(shots.open(folder.path()), "");
    ScreenshotNames names(shots);
    EXPECT_EQ(names.next(), "vornlisk-0001.png");
    // A name is only handed out once, even if its file was never written.
    EXPECT_EQ(names.next(), "vornlisk-0004.png");
    // Number 1 was given out before this file came, so the count simply goes on from 4 to 5.
    std::ofstream(folder / "vornlisk-0001.png") << "written later";
    EXPECT_EQ(names.next(), "vornlisk-0005.png");
}

TEST(WindowScreenshotNames, a_dangling_link_counts_as_taken) {
    testing::TempFolder folder;
    // The target does not exist, so a look that followed the link would find the name free.
    std::filesystem::create_symlink(folder / "nowhere", folder / "vornlisk-0001.png");
    ShotFolder shots;
    ASSERT_EQ(shots.open(folder.path()), "");
    ScreenshotNames names(shots);
    EXPECT_EQ(names.next(), "vornlisk-0002.png");
}

}  // namespace
}  // namespace vornlisk
