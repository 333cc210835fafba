#include "host/common/shot_name.h"

#include <algorithm>

namespace vornlisk {

namespace {

bool ends_in_png(std::string_view name) {
    if (name.size() < 5) return false;
    const std::string_view ending = name.substr(name.size() - 4);
    constexpr std::string_view lower = ".png", upper = ".PNG";
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (ending[i] != lower[i] && ending[i] != upper[i]) return false;
    return true;
}

}  // namespace

std::vector<std::string_view> name_parts(std::string_view name) {
    std::vector<std::string_view> parts;
    while (!name.empty()) {
        const std::size_t slash = name.find('/');
        const std::string_view part = name.substr(0, slash);
        if (!part.empty() && part != ".") parts.push_back(part);
        name.remove_prefix(slash == name.npos ? name.size() : slash + 1);
    }
    return parts;
}

std::string shot_name_fault(std::string_view name) {
    const std::string quoted = "\"" + std::string(name) + "\"";
    if (!ends_in_png(name)) return "shot needs a file name ending in .png, not " + quoted;
    if (name.front() == '/')
        return "shot " + quoted + " is an absolute path: a shot stays in the shots folder";
    const std::vector<std::string_view> parts = name_parts(name);
    if (std::find(parts.begin(), parts.end(), "..") != parts.end())
        return "shot " + quoted + " has a \"..\" part: a shot stays in the shots folder";
    return {};
}

}  // namespace vornlisk
