#include "host/common/shot_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "host/common/shot_name.h"

namespace vornlisk {

namespace {

// Folders are opened only to find names in them: that needs no permission to
// list them, where the system lets a folder be opened without it.
#ifdef O_PATH
constexpr int folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor() { close(); }
    int get() const { return fd_; }
    // 0, or -1 with errno when closing showed a failed write.
    int close() { return fd_ < 0 ? 0 : ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

bool is_link(int folder, const char* name) {
    struct stat state;
    return fstatat(folder, name, &state, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(state.st_mode);
}

// The folder that holds a name's file, opened one part at a time without
// following a symbolic link, and the file's own name in it.
struct Place {
    Descriptor folder;  // not open when a part of the way could not be opened
    std::string leaf;
    std::string link;  // the part of the way that is a symbolic link, if one is
    bool leaf_is_link = false;
    int error = 0;  // why the way could not be opened
};

Place find_place(int root, std::string_view name) {
    std::vector<std::string_view> parts = name_parts(name);
    Place place;
    place.leaf = parts.empty() ? "" : std::string(parts.back());
    if (!parts.empty()) parts.pop_back();
    Descriptor folder(openat(root, ".", folder_flags));
    std::string way;
    for (const std::string_view part_view : parts) {
        if (folder.get() < 0) break;
        const std::string part(part_view);
        way += way.empty() ? part : "/" + part;
        Descriptor next(openat(folder.get(), part.c_str(), folder_flags | O_NOFOLLOW));
        if (next.get() < 0) {
            place.error = errno;
            if (is_link(folder.get(), part.c_str())) place.link = way;
        }
        folder = std::move(next);
    }
    if (folder.get() < 0 && place.error == 0) place.error = errno;
    if (folder.get() >= 0 && is_link(folder.get(), place.leaf.c_str())) {
        place.link = way.empty() ? place.leaf : way + "/" + place.leaf;
        place.leaf_is_link = true;
    }
    place.folder = std::move(folder);
    return place;
}

std::string write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return std::strerror(count < 0 ? errno : EIO);
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return {};
}

// Moves the complete partial file to the name. Without replacing, the name
// must still be free at that instant; link() does the same where a
// filesystem or C library cannot rename without replacing.
int move_into_place(int folder, const std::string& partial, const std::string& leaf,
                    ShotFolder::Existing existing) {
    if (existing == ShotFolder::Existing::replace)
        return renameat(folder, partial.c_str(), folder, leaf.c_str()) == 0 ? 0 : errno;
#ifdef RENAME_NOREPLACE
    if (renameat2(folder, partial.c_str(), folder, leaf.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    if (linkat(folder, partial.c_str(), folder, leaf.c_str(), 0) != 0) return errno;
    unlinkat(folder, partial.c_str(), 0);
    return 0;
}

}  // namespace

ShotFolder::~ShotFolder() {
    if (fd_ >= 0) ::close(fd_);
}

std::string ShotFolder::open(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), folder_flags);
    if (fd < 0) return std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    path_ = folder;
    return {};
}

std::string ShotFolder::leaving_fault(const std::string& name) const {
    if (std::string fault = shot_name_fault(name); !fault.empty()) return fault;
    const Place place = find_place(fd_, name);
    if (place.link.empty()) return {};
    return shot_link_fault(name, place.link, place.leaf_is_link);
}

bool ShotFolder::taken(const std::string& name) const {
    const Place place = find_place(fd_, name);
    struct stat state;
    return place.folder.get() < 0 ||
           fstatat(place.folder.get(), place.leaf.c_str(), &state, AT_SYMLINK_NOFOLLOW) == 0 ||
           errno != ENOENT;
}

ShotFolder::Written ShotFolder::write_file(const std::string& name, std::span<const std::uint8_t> bytes,
                                           Existing existing) const {
    if (std::string fault = shot_name_fault(name); !fault.empty()) return {fault};
    const Place place = find_place(fd_, name);
    if (!place.link.empty()) return {"\"" + place.link + "\" is a symbolic link (not followed)"};
    if (place.folder.get() < 0) return {std::strerror(place.error)};
    const int folder = place.folder.get();
    struct stat state;
    if (fstatat(folder, place.leaf.c_str(), &state, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(state.st_mode)) return {"not a regular file"};
        if (existing == Existing::keep) return {std::strerror(EEXIST), true};
    }

    std::string partial;
    Descriptor file;
    for (int attempt = 0; attempt < 100 && file.get() < 0; ++attempt) {
        partial = partial_shot_name();
        file = Descriptor(
            openat(folder, partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file.get() < 0 && errno != EEXIST) return {std::strerror(errno)};
    }
    if (file.get() < 0) return {"no free partial file name"};
    std::string fault = write_all(file.get(), bytes);
    if (file.close() != 0 && fault.empty()) fault = std::strerror(errno);
    Written written{fault};
    if (fault.empty()) {
        if (const int error = move_into_place(folder, partial, place.leaf, existing); error != 0) {
            written.fault = std::strerror(error);
            written.name_taken = error == EEXIST && existing == Existing::keep;
        }
    }
    if (!written.fault.empty()) unlinkat(folder, partial.c_str(), 0);
    return written;
}

}  // namespace vornlisk
