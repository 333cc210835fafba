// The manual page, the README and --help describe the same options, hotkeys,
// script commands and exit statuses: a name in one that is missing from
// another fails here, with the name and where it is missing.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/options.h"
#include "platform/program_end.h"
#include "server/server_options.h"

namespace vornlisk {
namespace {

using Names = std::set<std::string>;

// A file that cannot be opened gives an empty string and no error, so a wrong path shows up in the
// tests as missing names.
std::string source_file(const std::string& name) {
    std::ifstream in(std::string(VORNLISK_SOURCE_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at each position and the
// loop would not end.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// What a reader sees of a line of roff: no font changes, plain hyphens and
// quotes, and the words of .B, .BI, .BR and the like without their quotes.
std::string roff_text(std::string line) {
    for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP"}) replace_all(line, font, "");
    replace_all(line, "\\-", "-");
    replace_all(line, "\\e", "\\");
    replace_all(line, "\\(lq", "\"");
    replace_all(line, "\\(rq", "\"");
    replace_all(line, "\\&", "");
    // The macro's name is cut off whatever it is, but the quotes go only for the font macros. For
    // example, .BR \-h ", " \-\-help becomes -h ,  --help, which option_words() splits into -h, a
    // lone comma and --help. A line without a space, such as .TP, stays as it is.
    if (line.starts_with(".") && line.find(' ') != std::string::npos) {
        const std::string macro = line.substr(0, line.find(' '));
        line = line.substr(macro.size() + 1);
        if (macro == ".B" || macro == ".I" || macro == ".BI" || macro == ".IB" || macro == ".BR" ||
            macro == ".RB" || macro == ".IR" || macro == ".RI")
            replace_all(line, "\"", "");
    }
    return line;
}

// The manual page's sections: for each, the tags of its .TP items in order.
std::map<std::string, std::vector<std::string>> man_page_tags(const std::string& page = "docs/vornlisk.6") {
    std::map<std::string, std::vector<std::string>> tags;
    std::string section;
    // The tag of an item is the line right after .TP, so the flag holds for one line; the item's
    // description that follows is passed over.
    bool tag_follows = false;
    for (const std::string& line : lines_of(source_file(page))) {
        if (line.starts_with(".SH ")) {
            section = roff_text(line);
            // roff_text() keeps the quotes of .SH, so .SH "EXIT STATUS" needs them taken off here
            // to be found under EXIT STATUS.
            replace_all(section, "\"", "");
        } else if (line == ".TP") {
            tag_follows = true;
        } else if (tag_follows) {
            tags[section].push_back(roff_text(line));
            tag_follows = false;
        }
    }
    return tags;
}

// The first cells of the rows of the README's table whose header starts
// with "| header |", without the backticks.
std::vector<std::string> readme_first_cells(const std::string& header) {
    std::vector<std::string> cells;
    bool in_table = false;
    for (std::string line : lines_of(source_file("README.md"))) {
        // The bar before the header has to match too, so asking for "Option" does not find the
        // table headed "Server option".
        if (line.starts_with("| " + header + " |")) {
            in_table = true;
            continue;
        }
        if (!in_table || line.starts_with("|---")) continue;
        // The first line that is no row ends the table, which keeps the rows of later tables out.
        if (!line.starts_with("| ")) break;
        // The cell runs from behind the leading bar to the next one: in "| `--mute` | No sound |"
        // the second bar's blank is at 10, so 8 characters from 2 on are taken, and the backticks
        // go next.
        line = line.substr(2, line.find(" | ") - 2);
        replace_all(line, "`", "");
        cells.push_back(line);
    }
    return cells;
}

// Every word of the texts that starts with a hyphen and a letter.
Names option_words(const std::vector<std::string>& texts) {
    Names names;
    for (const std::string& text : texts) {
        std::istringstream words(text);
        for (std::string word; words >> word;) {
            while (!word.empty() && (word.back() == ',' || word.back() == '.')) word.pop_back();
            // A second hyphen counts as well as a letter, so -h and --help are names while a lone
            // hyphen or -1 is not. The cast is needed because std::isalpha is undefined for
            // negative values of char.
            if (word.size() > 1 && word[0] == '-' &&
                (std::isalpha(static_cast<unsigned char>(word[1])) || word[1] == '-'))
                names.insert(word);
        }
    }
    return names;
}

// A text without a blank is taken whole, since find() then returns npos.
Names first_words(const std::vector<std::string>& texts) {
    Names words;
    for (const std::string& text : texts) words.insert(text.substr(0, text.find(' ')));
    return words;
}

TEST(Documentation, help_readme_and_manual_page_name_the_same_options) {
    const Names in_help = option_words(lines_of(help_text()));
    // Without this check, an unread help text and an unread table would be two empty sets and
    // count as equal.
    ASSERT_TRUE(in_help.contains("--help") && in_help.contains("-h")) << "the help text was not read";
    EXPECT_EQ(option_words(readme_first_cells("Option")), in_help) << "README, table of options";
    // Indexing the map with a section the page lacks gives an empty list, so the comparison fails
    // instead of the lookup.
    EXPECT_EQ(option_words(man_page_tags()["OPTIONS"]), in_help) << "manual page, OPTIONS";
}

TEST(Documentation, the_servers_help_readme_and_manual_page_name_the_same_options) {
    const Names in_help = option_words(lines_of(server::server_help_text()));
    ASSERT_TRUE(in_help.contains("--max-per-address")) << "the server's help text was not read";
    EXPECT_EQ(option_words(readme_first_cells("Server option")), in_help)
        << "README, table of server options";
    EXPECT_EQ(option_words(man_page_tags("docs/vornlisk-server.6")["OPTIONS"]), in_help)
        << "vornlisk-server(6), OPTIONS";
}

TEST(Documentation, readme_and_manual_page_name_the_same_hotkeys) {
    const std::vector<std::string> in_readme = readme_first_cells("Hotkey");
    ASSERT_FALSE(in_readme.empty());
    // These are lists, not sets, so the order and any repeated entry must agree as well as the
    // names.
    EXPECT_EQ(man_page_tags()["HOTKEYS"], in_readme) << "manual page, HOTKEYS, against the README's table";
}

TEST(Documentation, readme_and_manual_page_name_the_same_script_commands) {
    const Names in_readme = first_words(readme_first_cells("Command"));
    // A known command proves that the table was found; two empty sets would otherwise pass.
    ASSERT_TRUE(in_readme.contains("wait"));
    EXPECT_EQ(first_words(man_page_tags()["SCRIPTS"]), in_readme) << "manual page, SCRIPTS";
}

TEST(Documentation, manual_page_gives_every_exit_status) {
    // The page must give exactly these three tags in this order, as numbers.
    const std::vector<std::string> expected = {std::to_string(static_cast<int>(ExitStatus::Normal)),
                                               std::to_string(static_cast<int>(ExitStatus::Error)),
                                               std::to_string(static_cast<int>(ExitStatus::Usage))};
    EXPECT_EQ(man_page_tags()["EXIT STATUS"], expected);
}

TEST(Documentation, manual_page_and_metainfo_carry_the_project_version) {
    for (const char* page : {"docs/vornlisk.6", "docs/vornlisk-server.6"}) {
        // Just the first 200 characters are searched, so the version has to stand in the page's
        // heading. The quote after the version belongs to the searched text, so a longer version
        // that begins the same does not match.
        const std::string first_lines = source_file(page).substr(0, 200);
        EXPECT_NE(first_lines.find("\"vornlisk " VORNLISK_VERSION "\""), std::string::npos)
            << page << first_lines;
    }
    EXPECT_NE(source_file("packaging/org.vornlisk.vornlisk.metainfo.xml")
                  .find("<release version=\"" VORNLISK_VERSION "\""),
              std::string::npos)
        << "the metainfo's releases should start with this version";
}

}  // namespace
}  // namespace vornlisk
