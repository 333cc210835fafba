#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornlisk::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

// What a room client heard next.
struct Heard {
    enum class Kind { text, binary, closed, failed };
    Kind kind = Kind::failed;
    std::string data;              // the message, or what failed
    std::uint16_t close_code = 0;  // for closed
    std::string reason;            // for closed
};

std::string describe(const Heard& heard);

// A game's end of a room, as simple as a test needs: a WebSocket client on
// loopback (Boost.Beast, blocking, every wait bounded).
class RoomClient {
public:
    // Connects from `source` (another loopback address stands for another
    // machine) and upgrades at `target`; throws std::runtime_error with the
    // reason when that fails.
    RoomClient(std::uint16_t port, std::string_view target, const Headers& headers = {},
               std::string_view source = "127.0.0.1", bool offer_subprotocol = true);
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // False once the connection has failed (the server may close it first).
    bool send_binary(std::string_view message);
    bool send_text(std::string_view message);
    bool ping();
    // The next message, or the close, or a failure (also after the wait).
    Heard receive(std::chrono::milliseconds wait = std::chrono::seconds(20));
    // Sends a close frame and reads until the server's.
    void close();
    // Ends the TCP connection without a close frame, as a killed game would.
    void abort();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// An HTTP/1.1 request on a fresh connection and the whole response.
struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};
HttpReply http_request(std::uint16_t port, std::string_view method, std::string_view target,
                       const Headers& headers = {});

// A plain TCP connection for what no client sends: garbage, half a request.
class RawConnection {
public:
    RawConnection(std::uint16_t port, std::string_view source = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    bool send(std::string_view bytes);
    // Whatever arrives until the server closes the connection; `closed` is
    // false when the wait ran out first.
    struct Ending {
        bool closed = false;
        std::string received;
    };
    Ending wait_for_close(std::chrono::milliseconds wait = std::chrono::seconds(20));

private:
    int socket_ = -1;
};

}  // namespace vornlisk::testing
