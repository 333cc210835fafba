/*
 * Opens and reads files on drive A: through a real temporary folder and checks both the bytes and
 * the error reports. The fixture gives each test its own folder and a machine whose drive points
 * at it. Calls expected to fail go through error_of, which lets the run-time error end the body,
 * picks the message out of stderr and starts a new machine. One file can be open at a time, so
 * tests close it, or rely on that new machine, before they open another.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "captured_ending.h"
#include "platform/files.h"
#include "support/test_machine.h"

namespace vornlisk::testing {
namespace {

namespace fs = std::filesystem;

// A drive A: folder of its own for each test, with the machine on it.
struct DriveATest : ::testing::Test {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    fs::path root =
        fs::temp_directory_path() / ("vornlisk_drive_a_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::optional<TestMachine> t;

    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root);
        start_machine();
    }
    void TearDown() override {
        // The machine goes first, so that it no longer uses the folder when it is removed.
        t.reset();
        std::error_code ignored;
        // A test may have taken away the owner's right to write, without which the contents could
        // not be deleted. Errors go into a variable because an exception here would fail a test
        // that had passed.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }
    void start_machine() {
        t.reset();
        MachineOptions options;
        options.drive_a = root;
        t.emplace(options);
        t->host.idle_limit_ns = 0;  // the error report's wait for a key ends at once
    }

    void write_file(const std::string& name, const std::string& bytes) {
        std::ofstream(root / name, std::ios::binary) << bytes;
    }
    // Runs body and gives the message of the run-time error report it ended
    // with; the next case gets a fresh machine.
    std::string error_of(const std::function<void()>& body) {
        const auto [status, message] = run_capturing_stderr(body);
        // The body ended part way and may have left a file open; the new machine starts with none,
        // and with the drive back on root.
        start_machine();
        const std::string prefix = "vornlisk: ";
        // This text equals none of the expected messages, so a body that ended normally or in
        // another way fails the comparison.
        if (status != ExitStatus::Error || !message.starts_with(prefix)) return "no error report";
        // Keeps what stands between the prefix and " in ": "vornlisk: Path not found in ..." gives
        // "Path not found". If " in " is absent, the rest of the output is returned and shows up
        // in the failed comparison.
        return message.substr(prefix.size(), message.find(" in ") - prefix.size());
    }
};

TEST_F(DriveATest, missing_file_is_created_empty_and_reads_as_zeros) {
    open_binary("A:\\Spell1.gif");
    EXPECT_TRUE(fs::exists(root / "Spell1.gif"));
    EXPECT_EQ(fs::file_size(root / "Spell1.gif"), 0u);
    EXPECT_EQ(read_bytes(6), std::string(6, '\0'));
    EXPECT_EQ(read_word(), 0);
}

TEST_F(DriveATest, reads_bytes_and_little_endian_words_then_zeros_beyond_the_end) {
    // The words are 0x8001, which is 32769 - 65536 = -32767, and 0xFF34, which is 65332 - 65536 =
    // -204.
    write_file("DATA", std::string("GIF\x01\x80\x34\xFF", 7));
    open_binary("a:\\DATA");
    EXPECT_EQ(read_bytes(3), "GIF");
    EXPECT_EQ(read_bytes(0), "");
    EXPECT_EQ(read_word(), std::int16_t{-32767});
    EXPECT_EQ(read_word(), std::int16_t{-204});  // 0xFF34
    close_all_files();
    open_binary("A:\\DATA");
    // Six of the seven bytes are consumed, so the next word straddles the end of the file.
    read_bytes(6);
    EXPECT_EQ(read_word(), 0xFF) << "the last byte is the low byte, the missing one 0";
    EXPECT_EQ(read_bytes(4), std::string(4, '\0'));
}

TEST_F(DriveATest, matches_names_without_regard_to_case_preferring_the_exact_one) {
    write_file("kaldren2.GIF", "lower");
    open_binary("A:\\KALDREN2.gif");
    EXPECT_EQ(read_bytes(5), "lower");
    close_all_files();
    write_file("KALDREN2.gif", "exact");
    open_binary("A:\\KALDREN2.gif");
    EXPECT_EQ(read_bytes(5), "exact");
    close_all_files();
    // Opening a missing name creates it, so a third entry would mean that a match had been missed.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
}

TEST_F(DriveATest, file_that_may_not_be_written_is_opened_for_reading) {
    write_file("Bryx2.gif", "GIF87a");
    fs::permissions(root / "Bryx2.gif", fs::perms::owner_read, fs::perm_options::replace);
    open_binary("A:\\Bryx2.gif");
    EXPECT_EQ(read_bytes(6), "GIF87a");
}

TEST_F(DriveATest, reads_a_large_file_through_in_order) {
    constexpr std::size_t megabyte = 1 << 20, size = 100 * megabyte;
    // The i / 251 term shifts the pattern as it goes on, so a block that is repeated, skipped or
    // out of place does not match.
    const auto byte_at = [](std::size_t i) { return static_cast<char>(i * 7 + i / 251); };
    {
        std::ofstream out(root / "BIG", std::ios::binary);
        std::string chunk(megabyte, '\0');
        for (std::size_t start = 0; start < size; start += megabyte) {
            for (std::size_t i = 0; i < megabyte; ++i) chunk[i] = byte_at(start + i);
            out << chunk;
        }
    }
    open_binary("A:\\BIG");
    std::size_t position = 0;
    while (position < size) {
        // 32767 is the largest count allowed. It does not divide the size: after 3200 reads 3200
        // bytes are left, so the last read is padded with zeros and the inner loop has to stop at
        // size.
        const std::string bytes = read_bytes(32767);
        for (std::size_t i = 0; i < bytes.size() && position < size; ++i, ++position)
            ASSERT_EQ(bytes[i], byte_at(position)) << "at " << position;
    }
    EXPECT_EQ(read_bytes(3), std::string(3, '\0'));
}

TEST_F(DriveATest, refuses_paths_outside_the_root_of_drive_a) {
    fs::create_directories(root / "sub");
    // The file exists, so the refusal of the sub paths comes from their form and not from a
    // missing file.
    write_file("sub/x", "x");
    const char* paths[] = {"A:\\..\\x", "A:\\..", "A:\\.", "A:\\sub\\x", "A:\\sub/x",      "A:/x",
                           "B:\\x",     "x",      "A:x",   "",           "A:\\/etc/passwd"};
    for (const char* path : paths) EXPECT_EQ(error_of([&] { open_binary(path); }), "Path not found") << path;
    // Opening creates missing files, so this makes sure that no refused path left an x in the
    // root.
    EXPECT_FALSE(fs::exists(root / "x"));
}

TEST_F(DriveATest, refuses_a_link_that_leads_out_of_the_root) {
    // The name itself is acceptable and lies in the root; it has to be refused for where the link
    // leads.
    fs::create_symlink("/etc/hostname", root / "OUT");
    EXPECT_EQ(error_of([] { open_binary("A:\\OUT"); }), "Path not found");
}

TEST_F(DriveATest, reports_each_kind_of_open_failure) {
    fs::create_directories(root / "FOLDER");
    // The second path names the root itself, which is a folder like the first. The other two hold
    // a character that a file name may not contain.
    const std::pair<const char*, const char*> cases[] = {
        {"A:\\FOLDER", "Path/File access error"},
        {"A:\\", "Path/File access error"},
        {"A:\\a?b", "Bad file name"},
        {"A:\\tab\there", "Bad file name"},
    };
    for (const auto& [path, message] : cases)
        EXPECT_EQ(error_of([&] { open_binary(path); }), message) << path;
}

TEST_F(DriveATest, missing_drive_folder_is_path_not_found) {
    EXPECT_EQ(error_of([this] {
                  // The root is changed inside the body, after the machine was set up, and the new
                  // machine that error_of starts undoes it.
                  t->machine.drive_a.set_root(root / "missing");
                  open_binary("A:\\Spell1.gif");
              }),
              "Path not found");
}

TEST_F(DriveATest, drive_without_a_folder_is_not_ready) {
    EXPECT_EQ(error_of([this] {
                  t->machine.drive_a.set_root({});
                  open_binary("A:\\Spell1.gif");
              }),
              "Disk not ready");
}

// Root may write into any folder, so the refusal can only be seen by others.
bool permissions_are_enforced(const fs::path& folder) {
    const fs::path probe = folder / "probe";
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    const bool refused = !std::ofstream(probe);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    // The probe exists only if the write was allowed; otherwise this removes nothing.
    fs::remove(probe);
    return refused;
}

TEST_F(DriveATest, missing_file_on_a_read_only_folder_is_permission_denied) {
    if (!permissions_are_enforced(root)) GTEST_SKIP() << "running as root: folders are always writable";
    fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    EXPECT_EQ(error_of([] { open_binary("A:\\Spell1.gif"); }), "Permission denied");
}

TEST_F(DriveATest, file_that_may_not_be_read_is_an_access_error) {
    if (!permissions_are_enforced(root)) GTEST_SKIP() << "running as root: files are always readable";
    write_file("LOCKED", "x");
    // The permissions are set after writing, since the file could not be opened for writing
    // afterwards.
    fs::permissions(root / "LOCKED", fs::perms::none, fs::perm_options::replace);
    EXPECT_EQ(error_of([] { open_binary("A:\\LOCKED"); }), "Path/File access error");
}

TEST_F(DriveATest, misuse_of_the_file_is_reported) {
    EXPECT_EQ(error_of([] { read_bytes(1); }), "Bad file number");
    // The file is opened outside the body, on the machine that the previous error_of started, so
    // the body fails on its own call and not on the opening.
    open_binary("A:\\ONE");
    EXPECT_EQ(error_of([] { read_bytes(-1); }), "Illegal function call");
    open_binary("A:\\ONE");
    EXPECT_EQ(error_of([] { read_bytes(32768); }), "Illegal function call");
    open_binary("A:\\ONE");
    // ONE is still open here. The message depends on that alone, as TWO would otherwise be
    // created.
    EXPECT_EQ(error_of([] { open_binary("A:\\TWO"); }), "File already open");
}

TEST_F(DriveATest, close_all_files_lets_file_one_be_opened_again) {
    write_file("ONE", "1");
    write_file("TWO", "2");
    open_binary("A:\\ONE");
    close_all_files();
    EXPECT_FALSE(t->machine.drive_a.is_open());
    open_binary("A:\\TWO");
    EXPECT_EQ(read_bytes(1), "2");
}

}  // namespace
}  // namespace vornlisk::testing
