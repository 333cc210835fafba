// The tests' WebSocket and HTTP client: Boost.Beast, every operation run
// asynchronously on the client's own io_context under a deadline, so that a
// server that stops answering fails the test instead of hanging it. Beast
// is in this file alone (it compiles slowly).
#include "server/room_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <stdexcept>

namespace vornlisk::testing {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// Bounds connecting, the handshake, writes, pings, the close and a whole HTTP exchange; receive()
// takes its own wait instead.
constexpr auto connect_wait = std::chrono::seconds(20);

// Runs the operations started on the context until they are done; the
// stream's deadline ends any that takes too long.
void run(net::io_context& context) {
    // A context that has run out of work stays stopped. Without restart() the next run() would
    // return at once and the operation's handler would not be called.
    context.restart();
    context.run();
}

// Connects from a chosen local address, which is the one the server sees as its peer. Throws when
// the connection fails or the deadline passes.
void connect_from(beast::tcp_stream& stream, net::io_context& context, std::uint16_t port,
                  std::string_view source) {
    // The socket must be open before it can be bound. Port 0 lets the system pick a free local
    // port.
    stream.socket().open(tcp::v4());
    stream.socket().bind(tcp::endpoint(net::ip::make_address(std::string(source)), 0));
    beast::error_code result;
    stream.expires_after(connect_wait);
    // The handler writes to a local by reference; that holds because run() returns only after the
    // handler has been called.
    stream.async_connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port),
                         [&](beast::error_code error) { result = error; });
    run(context);
    if (result) throw std::runtime_error("cannot connect: " + result.message());
}

// Beast's string_view may be a type of its own, so it is rebuilt from pointer and length. Nothing
// is copied: the text must outlive the view.
beast::string_view view(std::string_view text) { return {text.data(), text.size()}; }

}  // namespace

// Gives failure messages their wording, for example: closed 1000 "bye". Binary messages show their
// size alone, and a failure carries its error text in data.
std::string describe(const Heard& heard) {
    switch (heard.kind) {
        case Heard::Kind::text:
            return "text \"" + heard.data + "\"";
        case Heard::Kind::binary:
            return "binary of " + std::to_string(heard.data.size()) + " bytes";
        case Heard::Kind::closed:
            return "closed " + std::to_string(heard.close_code) + " \"" + heard.reason + "\"";
        case Heard::Kind::failed:
            break;
    }
    return "failed: " + heard.data;
}

struct RoomClient::Impl {
    // Declared before the stream, which is built on it and must be destroyed first.
    net::io_context context;
    websocket::stream<beast::tcp_stream> ws{context};
    beast::flat_buffer buffer;

    // Sends one whole message and waits until it is written. The bytes are not copied, so they
    // need to live just as long as this call. False covers both an error and a passed deadline.
    bool write(std::string_view message, bool text) {
        beast::error_code result;
        beast::get_lowest_layer(ws).expires_after(connect_wait);
        // The stream keeps this setting from message to message, so it is set anew before each
        // write.
        ws.text(text);
        ws.async_write(net::buffer(message.data(), message.size()),
                       [&](beast::error_code error, std::size_t) { result = error; });
        run(context);
        return !result;
    }
};

// Connects, upgrades and checks the agreed protocol, in that order; a failure at any step throws,
// so a constructed client is ready to receive.
RoomClient::RoomClient(std::uint16_t port, std::string_view target, const Headers& headers,
                       std::string_view source, bool offer_subprotocol)
    : impl_(std::make_unique<Impl>()) {
    connect_from(beast::get_lowest_layer(impl_->ws), impl_->context, port, source);
    // The decorator edits the upgrade request, so it has to be set before the handshake starts. It
    // refers to the constructor's parameters and is used while they still live. Since set()
    // replaces a field, a caller's header can override the protocol set just before.
    impl_->ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& request) {
        if (offer_subprotocol) request.set(http::field::sec_websocket_protocol, "vornlisk-room-1");
        for (const auto& [name, value] : headers) request.set(view(name), view(value));
    }));
    // Kept apart from the error code so that a refusal can report the server's HTTP status as
    // well.
    websocket::response_type response;
    beast::error_code result;
    beast::get_lowest_layer(impl_->ws).expires_after(connect_wait);
    impl_->ws.async_handshake(response, "127.0.0.1", view(target),
                              [&](beast::error_code error) { result = error; });
    run(impl_->context);
    if (result)
        throw std::runtime_error("upgrade refused: " + result.message() + " (HTTP " +
                                 std::to_string(response.result_int()) + ")");
    // A missing field reads as empty and throws too, so a client that offers no subprotocol gets
    // through only if the server names it regardless.
    if (response[http::field::sec_websocket_protocol] != "vornlisk-room-1")
        throw std::runtime_error("the server named no protocol vornlisk-room-1");
}

// Defined here because the header knows Impl by name only, and unique_ptr needs the complete type
// to delete it.
RoomClient::~RoomClient() = default;

bool RoomClient::send_binary(std::string_view message) { return impl_->write(message, false); }

bool RoomClient::send_text(std::string_view message) { return impl_->write(message, true); }

// True means the ping frame was written, not that a pong has come back.
bool RoomClient::ping() {
    beast::error_code result;
    beast::get_lowest_layer(impl_->ws).expires_after(connect_wait);
    impl_->ws.async_ping({}, [&](beast::error_code error) { result = error; });
    run(impl_->context);
    return !result;
}

// Waits for one whole message and sorts the outcome into a Heard. When the wait runs out Beast
// closes the connection, so a timed-out receive() ends the client's use and is no way to poll.
Heard RoomClient::receive(std::chrono::milliseconds wait) {
    Heard heard;
    beast::error_code result;
    // async_read appends to the buffer; without this the previous message would stand before the
    // new one.
    impl_->buffer.consume(impl_->buffer.size());
    beast::get_lowest_layer(impl_->ws).expires_after(wait);
    impl_->ws.async_read(impl_->buffer, [&](beast::error_code error, std::size_t) { result = error; });
    run(impl_->context);
    // This error means a close frame was received. A connection that drops without one gives
    // another error and is reported as failed, the kind a Heard starts with.
    if (result == websocket::error::closed) {
        heard.kind = Heard::Kind::closed;
        heard.close_code = impl_->ws.reason().code;
        heard.reason = std::string(impl_->ws.reason().reason.data(), impl_->ws.reason().reason.size());
    } else if (result) {
        heard.data = result.message();
    } else {
        heard.kind = impl_->ws.got_text() ? Heard::Kind::text : Heard::Kind::binary;
        heard.data = beast::buffers_to_string(impl_->buffer.data());
    }
    return heard;
}

void RoomClient::close() {
    beast::get_lowest_layer(impl_->ws).expires_after(connect_wait);
    // The result is dropped, since the server may already have gone.
    impl_->ws.async_close(websocket::close_code::normal, [](beast::error_code) {});
    run(impl_->context);
}

void RoomClient::abort() {
    // Closing the socket beneath the WebSocket layer sends no close frame. The error_code overload
    // keeps this from throwing.
    beast::error_code ignored;
    beast::get_lowest_layer(impl_->ws).socket().close(ignored);
}

// Sends one request and reads one response within a single deadline; throws when no complete
// response arrives. An HTTP error status is no failure here and is returned in the reply.
HttpReply http_request(std::uint16_t port, std::string_view method, std::string_view target,
                       const Headers& headers) {
    net::io_context context;
    beast::tcp_stream stream(context);
    connect_from(stream, context, port, "127.0.0.1");
    // The 11 stands for HTTP/1.1. The method must be a verb that Beast knows.
    http::request<http::empty_body> request{http::string_to_verb(view(method)), view(target), 11};
    request.set(http::field::host, "127.0.0.1");
    for (const auto& [name, value] : headers) request.set(view(name), view(value));
    http::response_parser<http::string_body> parser;
    // A HEAD response may announce a length, say 4, but no body follows. Without skip the parser
    // would wait for those 4 bytes until the deadline.
    parser.skip(method == "HEAD");
    beast::flat_buffer buffer;
    beast::error_code result;
    stream.expires_after(connect_wait);
    // Reading starts inside the write's handler, so one run() carries out both steps. The request,
    // buffer and parser are locals that outlive that run.
    http::async_write(stream, request, [&](beast::error_code error, std::size_t) {
        result = error;
        if (!error)
            http::async_read(stream, buffer, parser,
                             [&](beast::error_code read_error, std::size_t) { result = read_error; });
    });
    run(context);
    if (result) throw std::runtime_error("no HTTP response: " + result.message());
    HttpReply reply;
    reply.status = static_cast<int>(parser.get().result_int());
    // Lower-case names let a test look up "content-type" however the server spells it. When a
    // header is repeated, the last value remains.
    for (const auto& field : parser.get()) {
        std::string name(field.name_string());
        // tolower is undefined for negative values, which a plain char may hold, hence the cast.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        reply.headers[name] = std::string(field.value());
    }
    reply.body = parser.get().body();
    return reply;
}

RawConnection::RawConnection(std::uint16_t port, std::string_view source) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the system picks a free one.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, std::string(source).c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(socket_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
        throw std::runtime_error("cannot connect a raw socket");
}

RawConnection::~RawConnection() {
    if (socket_ >= 0) ::close(socket_);
}

// MSG_NOSIGNAL turns a write to a closed connection into an error result; otherwise SIGPIPE could
// end the test program. A partial write also counts as false.
bool RawConnection::send(std::string_view bytes) {
    return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

RawConnection::Ending RawConnection::wait_for_close(std::chrono::milliseconds wait) {
    Ending ending;
    // Fixed once, so a server that keeps sending small pieces cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Less than a millisecond left is cut to zero and ends the wait; what was received so far
        // is still returned.
        if (left.count() <= 0) return ending;
        pollfd ready{socket_, POLLIN, 0};
        // Covers both a timeout and an interrupted poll; the loop then looks at the clock again.
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char block[4096];
        const ssize_t count = recv(socket_, block, sizeof block, 0);
        // Zero is an orderly close and a negative count an error such as a reset; both count as
        // closed.
        if (count <= 0) {
            ending.closed = true;
            return ending;
        }
        ending.received.append(block, static_cast<std::size_t>(count));
    }
}

}  // namespace vornlisk::testing
