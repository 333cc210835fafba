// vornlisk-server's --site: the page's files, and nothing else.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "server/room_client.h"
#include "server/room_pair.h"
#include "server/server_process.h"

namespace vornlisk::testing {
namespace {

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // server reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A site beside a folder it must not reach.
struct SiteFolder {
    // Declared before site, whose initial value is built from it.
    TempFolder root;
    std::filesystem::path site = root / "site";
    SiteFolder() {
        write_file(site / "index.html", "<title>Vornlisk</title>");
        write_file(site / "vornlisk.js", "plain script");
        // Not real gzip data: the differing text shows which of the two files was served.
        write_file(site / "vornlisk.js.gz", "gzipped script");
        // The explicit length keeps the leading zero byte, making the file 4 bytes long.
        write_file(site / "vornlisk.wasm", std::string("\0asm", 4));
        write_file(site / "docs/index.html", "docs");
        std::filesystem::create_directories(site / "empty");
        write_file(root / "outside/secret.txt", "secret");
        // The first two links lead out of the site, one as a folder and one as a file, and must
        // not be followed; start.html stays inside and is served.
        std::filesystem::create_directory_symlink(root / "outside", site / "out");
        std::filesystem::create_symlink("../outside/secret.txt", site / "secret.txt");
        std::filesystem::create_symlink("index.html", site / "start.html");
        // Opening a pipe to read normally blocks until a writer comes, so a server that simply
        // opened it would hang on this request.
        mkfifo((site / "pipe").c_str(), 0600);
    }
};

TEST(RoomServerSite, serves_files_inside_the_folder_with_their_types) {
    SiteFolder folder;
    ServerProcess server({"--site", folder.site.string()});
    struct Case {
        const char* method;
        const char* target;
        Headers headers;
        const char* body;
        const char* type;
        const char* encoding;
    };
    // An empty encoding means that the header is absent. index.html has no .gz beside it, so it
    // comes plain even to a client that accepts gzip.
    const Case cases[] = {
        {"GET", "/", {}, "<title>Vornlisk</title>", "text/html", ""},
        {"GET", "/?room=abc", {}, "<title>Vornlisk</title>", "text/html", ""},
        {"GET", "/start.html", {}, "<title>Vornlisk</title>", "text/html", ""},  // a link inside
        {"GET", "/docs/", {}, "docs", "text/html", ""},
        {"GET", "/vornlisk.js", {}, "plain script", "text/javascript", ""},
        {"GET",
         "/vornlisk.js",
         {{"Accept-Encoding", "gzip, deflate"}},
         "gzipped script",
         "text/javascript",
         "gzip"},
        {"GET", "/vornlisk.js", {{"Accept-Encoding", "gzip;q=0"}}, "plain script", "text/javascript", ""},
        {"GET", "/index.html", {{"Accept-Encoding", "gzip"}}, "<title>Vornlisk</title>", "text/html", ""},
        {"HEAD", "/vornlisk.wasm", {}, "", "application/wasm", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target);
        // Not const, because looking up a header with [] inserts an empty string when it is
        // missing.
        HttpReply reply = http_request(server.port(), c.method, c.target, c.headers);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(reply.headers["content-type"], c.type);
        EXPECT_EQ(reply.headers["cache-control"], "no-cache");
        EXPECT_EQ(reply.headers["content-encoding"], c.encoding);
    }
    // HEAD reports the length of the file although its body is empty.
    EXPECT_EQ(http_request(server.port(), "HEAD", "/vornlisk.wasm").headers["content-length"], "4");
}

TEST(RoomServerSite, nothing_outside_the_folder_nor_anything_but_a_regular_file) {
    SiteFolder folder;
    ServerProcess server({"--site", folder.site.string()});
    // The list mixes ways out of the folder, links that lead out, a pipe, folders without an
    // index, and unknown names. "/docs/../index.html" would end up inside the site and is still
    // refused, as dot segments are not resolved. "/room/abc" without an upgrade is just an unknown
    // file.
    for (const char* target :
         {"/../outside/secret.txt", "/%2e%2e/outside/secret.txt", "/..%2foutside/secret.txt",
          "/out/secret.txt", "/secret.txt", "/pipe", "/empty/", "/empty", "/nothing", "/room/abc",
          "//etc/passwd", "/docs/../index.html"}) {
        const HttpReply reply = http_request(server.port(), "GET", target);
        EXPECT_EQ(reply.status, 404) << target;
        // Also fails if the error page repeats a target that contains the word.
        EXPECT_EQ(reply.body.find("secret"), std::string::npos) << target;
    }
    // Both targets name existing files, so it is the method that is refused: 405, not 404.
    EXPECT_EQ(http_request(server.port(), "POST", "/").status, 405);
    EXPECT_EQ(http_request(server.port(), "DELETE", "/index.html").status, 405);
    // Rooms must still work in the same process after these requests.
    expect_server_serves_a_pair(server.port());
}

TEST(RoomServerSite, without_a_site_every_file_is_unknown) {
    // Started without --site, the server still relays rooms, as the last check shows.
    ServerProcess server;
    EXPECT_EQ(http_request(server.port(), "GET", "/").status, 404);
    EXPECT_EQ(http_request(server.port(), "GET", "/index.html").status, 404);
    expect_server_serves_a_pair(server.port());
}

}  // namespace
}  // namespace vornlisk::testing
