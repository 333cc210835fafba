/*
 * Calls ShotFolder directly, without running the program, and checks both the fault it returns and
 * the state of the whole tree. The fixture opens shots/ once, and the tests then write three bytes
 * under various names. A refusal case first passes the name check, then changes the tree, then
 * writes, which must fail and leave the listing as it was. The other tests cover names that are
 * accepted, replacing or keeping an existing file, a folder moved after opening, and folders that
 * cannot be opened.
 */
#include "host/common/shot_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <vector>

#include "support/case_name.h"
#include "support/folder_listing.h"
#include "support/run_program.h"

namespace vornlisk {
namespace {

namespace fs = std::filesystem;
using Existing = ShotFolder::Existing;

// Differs from the "precious", "old" and "x" that the tests put in files, so a listing tells a
// written file from an untouched one.
const std::vector<std::uint8_t> picture = {'n', 'e', 'w'};

// A shots folder with a sub-folder, beside a folder outside it that holds a
// picture nothing may change.
class ShotFolderWrite : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(shots() / "sub");
        fs::create_directory(outside());
        std::ofstream(outside() / "keep.png") << "precious";
        // open() returns an empty string on success and the reason otherwise. A failed ASSERT here
        // keeps the test body from running on an unopened folder.
        ASSERT_EQ(folder_.open(shots()), "");
    }
    fs::path shots() const { return root_ / "shots"; }
    fs::path outside() const { return root_ / "outside"; }
    ShotFolder::Written write(const std::string& name, Existing existing = Existing::replace) {
        return folder_.write_file(name, picture, existing);
    }

    // Declared before folder_, so it is destroyed after it: the tree outlives the object that has
    // a folder in it open.
    testing::TempFolder root_;
    ShotFolder folder_;
};

struct Refusal {
    const char* name;
    // Done after the name has passed the check made when a script is read.
    std::function<void(const fs::path& shots)> meanwhile;
    const char* shot;  // "@" stands for the folder holding shots/ and outside/
    const char* fault;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

void nothing(const fs::path&) {}

// Link faults quote the path only as far as the link: "sub/out/keep.png" is reported as "sub/out".
// A leading "./" is dropped, so "./sub/new.png" is reported as "sub/new.png".
const Refusal refusals[] = {
    {"absolute_name", nothing, "@/outside/keep.png", "is an absolute path"},
    {"parent_part", nothing, "../outside/keep.png", "has a \"..\" part"},
    {"folder_turned_into_a_link_to_outside",
     [](const fs::path& shots) {
         // remove() takes a folder only if it is empty, as sub still is after SetUp, and the name
         // must be free before a link can be made there.
         fs::remove(shots / "sub");
         fs::create_symlink("../outside", shots / "sub");
     },
     "sub/keep.png", "\"sub\" is a symbolic link (not followed)"},
    {"link_in_a_sub_folder_to_outside",
     [](const fs::path& shots) {
         // An absolute target, since "../outside" from inside sub would point to shots/outside.
         fs::create_symlink(shots.parent_path() / "outside", shots / "sub" / "out");
     },
     "sub/out/keep.png", "\"sub/out\" is a symbolic link"},
    {"link_at_the_name",
     [](const fs::path& shots) { fs::create_symlink("../outside/keep.png", shots / "keep.png"); }, "keep.png",
     "\"keep.png\" is a symbolic link"},
    {"dangling_link_at_the_name",
     [](const fs::path& shots) { fs::create_symlink("../outside/new.png", shots / "sub" / "new.png"); },
     "./sub/new.png", "\"sub/new.png\" is a symbolic link"},
    {"folder_at_the_name", [](const fs::path& shots) { fs::create_directory(shots / "taken.png"); },
     "taken.png", "not a regular file"},
    {"pipe_at_the_name", [](const fs::path& shots) { ASSERT_EQ(mkfifo((shots / "p.png").c_str(), 0644), 0); },
     "p.png", "not a regular file"},
    {"folder_missing", nothing, "missing/a.png", "No such file or directory"},
    {"file_in_place_of_a_folder", [](const fs::path& shots) { std::ofstream(shots / "file") << "x"; },
     "file/a.png", "Not a directory"},
};

class ShotFolderRefusals : public ShotFolderWrite, public ::testing::WithParamInterface<Refusal> {};

// The name is checked again when the file is written: a link made after the
// script was read is not followed, and nothing anywhere changes.
TEST_P(ShotFolderRefusals, nothing_is_written_anywhere) {
    const Refusal& refusal = GetParam();
    std::string shot = refusal.shot;
    if (shot.front() == '@') shot.replace(0, 1, root_.path().string());
    // Absolute names and those starting with ".." already fail the first check, so only the rest
    // must pass it. "./sub/new.png" counts among the rest, having a single leading dot.
    const bool passes_reading = shot.front() != '/' && !shot.starts_with("..");
    if (passes_reading) {
        EXPECT_EQ(folder_.leaving_fault(shot), "");
    }
    // Comes after the name check and before the listing: the write then meets a tree the check
    // never saw, while the planted link, folder or pipe is part of the expected state.
    refusal.meanwhile(shots());
    const auto before = testing::folder_listing(root_.path());
    const ShotFolder::Written written = write(shot);
    EXPECT_NE(written.fault.find(refusal.fault), std::string::npos) << written.fault;
    // name_taken stays false even where a folder or pipe holds the name, because these writes ask
    // to replace.
    EXPECT_FALSE(written.name_taken);
    EXPECT_EQ(testing::folder_listing(root_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Names, ShotFolderRefusals, ::testing::ValuesIn(refusals),
                         vornlisk::testing::case_name);

TEST_F(ShotFolderWrite, ordinary_names_and_sub_folders_get_the_file_and_nothing_else) {
    fs::create_directory(shots() / "sub" / "deeper");
    // Taken after deeper/ is made, so the only differences still to add are the four files.
    auto expected = testing::folder_listing(root_.path());
    const std::string bytes(picture.begin(), picture.end());
    // The first entry spells out std::pair to give the braced ones their type. "." parts and
    // doubled slashes do not count: "sub//d.png" lands at shots/sub/d.png.
    for (const auto& [name, lands_at] : {std::pair{"a.png", "shots/a.png"},
                                         {"sub/b.png", "shots/sub/b.png"},
                                         {"./sub/deeper/c.png", "shots/sub/deeper/c.png"},
                                         {"sub//d.png", "shots/sub/d.png"}}) {
        const ShotFolder::Written written = write(name);
        EXPECT_EQ(written.fault, "") << name;
        expected[lands_at] = bytes;
    }
    EXPECT_EQ(testing::folder_listing(root_.path()), expected);  // no partial file left behind
}

TEST_F(ShotFolderWrite, replacing_a_file_leaves_other_names_of_it_alone) {
    std::ofstream(shots() / "old.png") << "old";
    fs::create_hard_link(outside() / "keep.png", shots() / "linked.png");
    EXPECT_EQ(write("old.png").fault, "");
    EXPECT_EQ(write("linked.png").fault, "");
    auto listing = testing::folder_listing(root_.path());
    // A missing name would give an empty string here, so an absent file fails the comparison as
    // well.
    EXPECT_EQ(listing["shots/old.png"], "new");
    EXPECT_EQ(listing["shots/linked.png"], "new");
    EXPECT_EQ(listing["outside/keep.png"], "precious");  // replaced, not written through
}

// With Existing::keep an occupied name gives both a fault and name_taken, which sets it apart from
// other failures. A free name is written as usual.
TEST_F(ShotFolderWrite, keeping_an_existing_file_reports_its_name_as_taken) {
    std::ofstream(shots() / "old.png") << "old";
    const auto before = testing::folder_listing(root_.path());
    const ShotFolder::Written written = write("old.png", Existing::keep);
    EXPECT_TRUE(written.name_taken);
    EXPECT_NE(written.fault, "");
    EXPECT_EQ(testing::folder_listing(root_.path()), before);
    EXPECT_EQ(write("free.png", Existing::keep).fault, "");
    EXPECT_EQ(testing::folder_listing(shots())["free.png"], "new");
}

// After the rename, the path shots() names a new, empty folder. The file must still land in
// moved/, so a write follows the folder that was opened and does not look its path up again.
TEST_F(ShotFolderWrite, writes_go_to_the_folder_that_was_opened) {
    fs::rename(shots(), root_ / "moved");
    fs::create_directory(shots());
    EXPECT_EQ(write("a.png").fault, "");
    EXPECT_TRUE(fs::exists(root_ / "moved" / "a.png"));
    EXPECT_TRUE(fs::is_empty(shots()));
}

// One object goes through all three calls, so a failed open() must leave it able to open a good
// folder later.
TEST(ShotFolderOpen, a_folder_that_cannot_be_used_gives_the_reason) {
    testing::TempFolder root;
    std::ofstream(root / "file") << "x";
    ShotFolder folder;
    EXPECT_EQ(folder.open(root / "missing"), "No such file or directory");
    EXPECT_EQ(folder.open(root / "file"), "Not a directory");
    EXPECT_EQ(folder.open(root.path()), "");
    EXPECT_EQ(folder.path(), root.path());
}

}  // namespace
}  // namespace vornlisk
