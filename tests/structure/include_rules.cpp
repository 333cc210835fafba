/*
 * Reads the source files under a root, picks out their include lines and reports those that break
 * the layering. include_violations walks the files and maps each to its folder; include_on parses
 * a line; quoted_include_fault judges a quoted header by the table in layers(), and
 * connection_fault adds a narrower rule for network play. An empty string means "no fault"
 * throughout. The table is the single source for both the checks and the lists printed in the
 * messages, so an edit there changes both.
 */
#include "structure/include_rules.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>

namespace vornlisk::testing {

namespace {

// These folders may take only the shared headers from platform. "computer" needs no entry, since
// its layer does not allow platform at all.
const std::vector<std::string> game_folders{"data", "assets", "duel", "presentation", "flow"};

bool is_game_folder(const std::string& folder) {
    return std::find(game_folders.begin(), game_folders.end(), folder) != game_folders.end();
}

// The folder of a path relative to src/: its first part, or its first two
// under host/; "" for a file directly in src/.
std::string folder_of(const std::filesystem::path& relative) {
    // "duel/spells.cpp" gives "duel", "host/net/lockstep.cpp" gives "host/net" and "main.cpp"
    // gives "". The path must have at least one part, because the next one is looked at straight
    // away.
    auto part = relative.begin();
    if (std::next(part) == relative.end()) return "";
    std::string folder = part->string();
    if (folder == "host" && std::next(part, 2) != relative.end()) folder += "/" + std::next(part)->string();
    return folder;
}

// The pointer stays valid, as it leads into the static table. Null means that the folder has no
// layer.
const Layer* find_layer(const std::string& folder) {
    for (const Layer& layer : layers())
        if (layer.folder == folder) return &layer;
    return nullptr;
}

std::string list_of(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "nothing else" : text;
}

// What is wrong with `folder` including `header` (a quoted include), or "".
std::string quoted_include_fault(const std::string& folder, const std::string& header) {
    const std::filesystem::path included(header);
    // A name without a slash has a single part and is taken as a neighbour of the including file,
    // whatever its folder.
    if (std::next(included.begin()) == included.end()) return "";  // beside the including file
    const std::string target = folder_of(included);
    // The table does not list a folder among its own permitted ones, so this has to come before
    // the lookup in may_include.
    if (target == folder) return "";
    if (find_layer(target) == nullptr) return "\"" + header + "\" is in no folder of src/";
    // The including folder must have a layer, or this dereferences null. include_violations makes
    // sure of it before it reads the file's lines.
    const Layer& layer = *find_layer(folder);
    if (std::find(layer.may_include.begin(), layer.may_include.end(), target) == layer.may_include.end())
        return (folder.empty() ? std::string("src/") : folder) + " may not include \"" + header +
               "\" (it may include " + list_of(layer.may_include) + ")";
    const auto& shared = platform_headers_for_the_game();
    // Reached only when the layer already allows platform. The comparison uses the file name
    // alone: "platform/files.h" passes as "files.h", while "platform/virtual_clock.h" is refused.
    if (is_game_folder(folder) && target == "platform" &&
        std::find(shared.begin(), shared.end(), included.filename().string()) == shared.end())
        return "\"" + header + "\" is the platform's own; the game includes only " + list_of(shared);
    return "";
}

struct Include {
    char opening;  // '"' or '<'
    std::string name;
};

// The header a line includes, if it is an #include line.
std::optional<Include> include_on(std::string_view line) {
    // Works on line itself through the reference, so each call moves the parse on. It is called at
    // each place where the preprocessor allows blanks, which lets "  #  include" count.
    const auto skip_blanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skip_blanks();
    // A commented-out include starts with a slash and drops out here.
    if (!line.starts_with('#')) return std::nullopt;
    line.remove_prefix(1);
    skip_blanks();
    if (!line.starts_with("include")) return std::nullopt;
    line.remove_prefix(std::string_view("include").size());
    skip_blanks();
    // Also turns away longer directives that begin with "include", since the next character is
    // then neither a quote nor an angle bracket.
    if (line.empty() || (line.front() != '"' && line.front() != '<')) return std::nullopt;
    const char opening = line.front();
    // The search starts behind the opening mark, or a quote would find itself. For "a.h" in quotes
    // the end is at 4, and the name is the 3 characters from 1.
    const std::size_t end = line.find(opening == '"' ? '"' : '>', 1);
    if (end == std::string_view::npos) return std::nullopt;
    return Include{opening, std::string(line.substr(1, end - 1))};
}

}  // namespace

// Network play's connections: ENet, the WebSocket client (Boost.Beast) and
// the choice between them. The rest of host/net is the lockstep library,
// which the page links without them: it and the page include neither them
// nor ENet and Boost.
std::string connection_fault(const std::string& file, const std::string& folder, const Include& include) {
    // These are prefixes of paths: an entry without an extension covers both header and source,
    // while the one ending in .cpp leaves its header open to the others.
    static const std::vector<std::string> connections{"host/net/enet_session",
                                                      "host/net/websocket_channel.cpp", "host/net/net_game"};
    const auto is_connection = [](const std::string& name) {
        return std::any_of(connections.begin(), connections.end(),
                           [&](const std::string& c) { return name.starts_with(c); });
    };
    // The connections themselves are free of this rule, and folders other than these two are left
    // to the layer table.
    if (is_connection(file) || !(folder == "host/net" || folder == "host/web")) return "";
    if (include.opening == '<' && (include.name.starts_with("enet/") || include.name.starts_with("boost/")))
        return "only network play's connections include ENet and Boost (<" + include.name + ">)";
    if (include.opening == '"' && is_connection(include.name))
        return "the lockstep part of host/net and the page do not include network play's connections (\"" +
               include.name + "\")";
    return "";
}

const std::vector<Layer>& layers() {
    // The order carries meaning: a folder has to stand below those it may include. The order
    // inside each list shows up in the messages, as list_of prints it unchanged.
    static const std::vector<Layer> order{
        {"platform", {}},
        {"room", {}},
        {"server", {"room"}},
        {"data", {"platform"}},
        {"assets", {"data", "platform"}},
        {"presentation", {"data", "platform"}},
        {"duel", {"data", "platform"}},
        {"flow", {"duel", "assets", "presentation", "data", "platform"}},
        // The computer opponent reads copies of the game's records and
        // nothing else; only the hosts' common part drives it.
        {"computer", {"data"}},
        {"host/common", {"flow", "duel", "assets", "presentation", "data", "platform", "computer", "room"}},
        {"host/net", {"host/common", "flow", "duel", "assets", "presentation", "data", "platform", "room"}},
        {"host/headless",
         {"host/net", "host/common", "flow", "duel", "assets", "presentation", "data", "platform", "room"}},
        {"host/sdl",
         {"host/net", "host/common", "flow", "duel", "assets", "presentation", "data", "platform", "room",
          "computer"}},
        // The page plays rooms with network play's lockstep part alone.
        {"host/web",
         {"host/common", "flow", "duel", "assets", "presentation", "data", "platform", "room", "host/net"}},
        {"", {"host/sdl", "host/headless", "host/common", "platform"}},
    };
    return order;
}

const std::vector<std::string>& platform_headers_for_the_game() {
    // The messages print this list in the order given here.
    static const std::vector<std::string> headers{
        "display.h", "files.h",       "keyboard.h", "mouse.h",         "ports.h", "program_ending.h",
        "random.h",  "screen_mode.h", "sound.h",    "sprite_buffer.h", "timing.h"};
    return headers;
}

std::vector<std::string> include_violations(const std::filesystem::path& src_root) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src_root)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp"))
            files.push_back(entry.path());
    }
    // A directory iterator promises no order; sorting makes the reports come out the same on each
    // run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> faults;
    for (const std::filesystem::path& file : files) {
        const std::filesystem::path relative = file.lexically_relative(src_root);
        const std::string where = "src/" + relative.generic_string() + ":";
        const std::string folder = folder_of(relative);
        if (find_layer(folder) == nullptr) {
            faults.push_back(where + "1: the folder " + folder + " has no place in the layers");
            continue;
        }
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::optional<Include> include = include_on(line);
            if (!include) continue;
            std::string fault;
            // Quoted names go through the layers. Names in angle brackets are checked for SDL and
            // emscripten only, so standard headers pass.
            if (include->opening == '"')
                fault = quoted_include_fault(folder, include->name);
            else if (include->name.starts_with("SDL") && folder != "host/sdl")
                fault = "only host/sdl includes SDL (<" + include->name + ">)";
            else if (include->name.starts_with("emscripten") && folder != "host/web")
                fault = "only host/web includes emscripten (<" + include->name + ">)";
            // Runs only when nothing was found so far, so a line yields at most one report.
            if (fault.empty()) fault = connection_fault(relative.generic_string(), folder, *include);
            if (!fault.empty()) faults.push_back(where + std::to_string(number) + ": " + fault);
        }
    }
    return faults;
}

}  // namespace vornlisk::testing
