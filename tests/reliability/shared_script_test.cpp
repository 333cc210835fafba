/*
 * Runs the program on small scripts and judges it by exit status, error text and the files left on
 * disk. Each test starts from a fresh folder with shots/ and outside/ side by side. The escaping
 * cases plant their links first, then compare a listing of the whole tree from before and after
 * the run. The remaining tests cover shots that must succeed and a shots folder that is missing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <ostream>

#include "reliability/other_user.h"
#include "support/case_name.h"
#include "support/folder_listing.h"
#include "support/png_reader.h"
#include "support/run_program.h"

namespace vornlisk::testing {
namespace {

namespace fs = std::filesystem;

// A run in a folder holding the shots folder (--shots shots) and, beside
// it, a folder with a picture that a shared script must not reach.
class SharedScript : public ::testing::Test {
protected:
    // keep.png holds plain text, so a picture written over it, even through a link, shows up as
    // changed content in the listing.
    void SetUp() override {
        fs::create_directories(root_ / "shots" / "sub");
        fs::create_directory(root_ / "outside");
        std::ofstream(root_ / "outside" / "keep.png") << "precious";
    }
    ProgramRun run(const std::string& script, std::vector<std::string> args = {"--shots", "shots"}) {
        return run_script(root_, script, args);
    }

    TempFolder root_;
};

struct EscapingShot {
    const char* name;
    // Gets the shots folder and runs before the first listing, so whatever it plants belongs to
    // the expected state.
    std::function<void(const fs::path& shots)> prepare;
    const char* shot;  // "@" stands for the folder holding shots/ and outside/
    const char* fault;
};

void PrintTo(const EscapingShot& escaping, std::ostream* out) { *out << escaping.name; }

void nothing(const fs::path&) {}

// A relative link target counts from the folder holding the link: "../outside" is right in shots/,
// while a link in shots/sub needs "../../outside". In "sub/../../outside/keep.png" the first ".."
// only returns to shots/; the second leaves it.
const EscapingShot escaping_shots[] = {
    {"absolute_path", nothing, "@/outside/keep.png", "is an absolute path"},
    {"parent_part", nothing, "../outside/keep.png", "has a \"..\" part"},
    {"parent_part_inside_a_sub_folder", nothing, "sub/../../outside/keep.png", "has a \"..\" part"},
    {"folder_link_to_outside", [](const fs::path& shots) { fs::create_symlink("../outside", shots / "out"); },
     "out/keep.png", "leads through the symbolic link \"out\""},
    {"link_at_the_name",
     [](const fs::path& shots) { fs::create_symlink("../outside/keep.png", shots / "keep.png"); }, "keep.png",
     "is a symbolic link"},
    {"dangling_link_at_the_name",
     [](const fs::path& shots) { fs::create_symlink("../../outside/new.png", shots / "sub" / "new.png"); },
     "sub/new.png", "is a symbolic link"},
};

class SharedScriptEscapes : public SharedScript, public ::testing::WithParamInterface<EscapingShot> {};

// A shot that would land outside the shots folder is a bad line: exit 2,
// one line, before anything runs, and no file anywhere changes.
TEST_P(SharedScriptEscapes, is_refused_before_anything_runs) {
    const EscapingShot& escaping = GetParam();
    escaping.prepare(root_ / "shots");
    std::string shot = escaping.shot;
    // The temporary folder's path is known only at run time, so the table writes "@" and the
    // absolute name is put together here.
    if (shot.front() == '@') shot.replace(0, 1, root_.path().string());
    const std::string script = "wait 10\nshot early.png\nwait 10\nshot " + shot + "\n";
    std::ofstream(root_ / "script.txt") << script;  // so that the listing holds it before the run
    const auto before = folder_listing(root_.path());
    const ProgramRun result = run(script);
    EXPECT_EQ(result.exit_status, 2) << describe(result);
    // rfind with position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(result.err.rfind("vornlisk: script script.txt line 4: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(escaping.fault), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(folder_listing(root_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Shots, SharedScriptEscapes, ::testing::ValuesIn(escaping_shots),
                         vornlisk::testing::case_name);

TEST_F(SharedScript, shots_land_in_the_shots_folder_and_its_sub_folders) {
    std::ofstream(root_ / "shots" / "old.png") << "old";
    // A second name for the file outside. Writing into linked.png in place would alter keep.png
    // too, so the shot has to replace the name instead.
    fs::create_hard_link(root_ / "outside" / "keep.png", root_ / "shots" / "linked.png");
    const ProgramRun result = run("wait 100\nshot a.png\nshot sub/b.png\nshot old.png\nshot linked.png\n");
    EXPECT_EQ(result.exit_status, 0) << describe(result);
    EXPECT_EQ(result.err, "");
    auto listing = folder_listing(root_.path());
    // erase() returns how many entries it removed, so 1 also proves the name was there. Taking out
    // the expected files one by one leaves a remainder that must match exactly, which exposes any
    // stray file.
    EXPECT_EQ(listing.erase("script.txt"), 1u);
    for (const char* name : {"shots/a.png", "shots/sub/b.png", "shots/old.png", "shots/linked.png"}) {
        // The width can only come from a decoded picture, so the old text in old.png and
        // linked.png must be gone.
        EXPECT_EQ(read_indexed_png(root_ / name).width, 640) << name;
        EXPECT_EQ(listing.erase(name), 1u) << name;
    }
    const std::map<std::string, std::string> rest = {{"outside", "<folder>"},
                                                     {"outside/keep.png", "precious"},
                                                     {"shots", "<folder>"},
                                                     {"shots/sub", "<folder>"}};
    EXPECT_EQ(listing, rest);
}

// The way to a shot is walked without reading the folders on it, as a path
// given to the system would be.
TEST_F(SharedScript, a_sub_folder_that_may_be_entered_but_not_listed_takes_shots) {
    if (!other_user_available()) GTEST_SKIP() << no_other_user;
    using fs::perms;
    // Mode 0333: names can be looked up and files created, but the folder's entries cannot be
    // read.
    const perms enter_and_write = perms::owner_write | perms::owner_exec | perms::group_write |
                                  perms::group_exec | perms::others_write | perms::others_exec;
    // Mode 0755, so that the other user can enter the folder and find the script in it.
    fs::permissions(root_.path(), perms::owner_all | perms::group_read | perms::group_exec |
                                      perms::others_read | perms::others_exec);
    fs::permissions(root_ / "shots", enter_and_write);
    fs::permissions(root_ / "shots" / "sub", enter_and_write);
    std::ofstream(root_ / "script.txt") << "wait 10\nshot sub/a.png\n";
    const ProgramRun result = run_command(
        as_other_user({VORNLISK_BINARY, "--headless", "--script", "script.txt", "--shots", "shots"}),
        root_.path());
    // Adds the owner's bits to those already set, before any check: without read permission an
    // ordinary owner could not list these folders afterwards.
    fs::permissions(root_ / "shots", perms::owner_all, fs::perm_options::add);
    fs::permissions(root_ / "shots" / "sub", perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(result.exit_status, 0) << describe(result);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_indexed_png(root_ / "shots" / "sub" / "a.png").width, 640);
}

TEST_F(SharedScript, shots_folder_that_cannot_be_used_is_one_line_and_exit_2) {
    const ProgramRun result = run("shot a.png\n", {"--shots", "missing"});
    EXPECT_EQ(result.exit_status, 2) << describe(result);
    EXPECT_EQ(result.err, "vornlisk: cannot use the shots folder missing: No such file or directory\n");
    // The missing folder must not be created as a side effect of the failed run.
    EXPECT_FALSE(fs::exists(root_ / "missing"));
}

}  // namespace
}  // namespace vornlisk::testing
