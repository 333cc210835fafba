#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace vornlisk {

// The folder a run writes its screenshots to, held open for the whole run.
// Every name is taken relative to it and checked again at each write: no
// part of the way may be a symbolic link, and a file is written under a
// fresh partial name first and renamed into place when complete. Each
// system has a file of its own (shot_folder.cpp for POSIX systems,
// shot_folder_windows.cpp).
class ShotFolder {
public:
    ShotFolder() = default;
    ShotFolder(const ShotFolder&) = delete;
    ShotFolder& operator=(const ShotFolder&) = delete;
    ~ShotFolder();

    // Opens the folder; returns an empty text or why it cannot be used.
    std::string open(const std::filesystem::path& folder);
    const std::filesystem::path& path() const { return path_; }

    // Why a shot of this name would leave the folder (an absolute name, a
    // ".." part, a symbolic link among its existing parts, the file itself
    // included), or an empty text. Folders that do not exist yet are no
    // fault here: writing into them fails and is reported then.
    std::string leaving_fault(const std::string& name) const;

    // Whether anything at all stands at the name, or its state cannot be read.
    bool taken(const std::string& name) const;

    enum class Existing { replace, keep };
    struct Written {
        std::string fault;        // empty once the file is in place
        bool name_taken = false;  // Existing::keep found a file of the name
    };
    // Writes the bytes as the file of this name. An existing regular file is
    // replaced (Existing::replace) or left alone (Existing::keep); anything
    // else at the name (a link, a folder) is left alone and is a fault.
    Written write_file(const std::string& name, std::span<const std::uint8_t> bytes, Existing existing) const;

private:
    int fd_ = -1;                 // the folder's descriptor (POSIX systems)
    std::filesystem::path root_;  // the folder's absolute path (Windows, which has no such descriptors)
    std::filesystem::path path_;
};

}  // namespace vornlisk
