// The server's network side: the listener, one session per connection for
// its HTTP requests, and one per WebSocket member of a room. Everything of
// Boost.Beast and Boost.Asio is in this one file, which keeps the build
// short: each file that includes them takes half a minute to compile.
#include "server/server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "room/room_rules.h"
#include "server/process_setup.h"
#include "server/request_rules.h"
#include "server/rooms.h"
#include "server/site_files.h"

namespace vornlisk::server {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// The largest request head the server reads (a browser's is under 2 KiB).
constexpr std::uint32_t max_request_head_bytes = 8 * 1024;
// Messages waiting for a member that reads too slowly: at a game's pace
// several seconds of them. Beyond it the member is dropped.
constexpr std::size_t max_queued_messages = 1024;
// After SIGTERM, how long closing handshakes may take before the server
// exits all the same.
constexpr auto shutdown_grace = std::chrono::seconds(3);
// After accept fails for want of descriptors, the wait before the next try.
constexpr auto accept_retry = std::chrono::milliseconds(100);
// A close frame's reason is at most 123 bytes.
constexpr std::size_t max_close_reason_bytes = 123;

// A connection the server can end on shutdown.
class Connection {
public:
    virtual ~Connection() = default;
    virtual void shut_down() = 0;
};

struct Server {
    explicit Server(const ServerOptions& options_)
        : options(options_),
          limits(options_.limits),
          rooms(limits.max_rooms, [](const std::string& line) { log(line); }),
          per_address(limits.max_per_address) {}

    static void log(const std::string& line) {
        char stamp[32];
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
        std::fprintf(stderr, "vornlisk-server: %s %s\n", stamp, line.c_str());
    }

    void connection_ended(Connection& connection) {
        live.erase(&connection);
        if (stopping && live.empty() && context != nullptr) context->stop();
    }

    const ServerOptions& options;
    const ServerLimits limits;
    // Set while the server runs; the sessions that the context's end
    // destroys find it gone.
    net::io_context* context = nullptr;
    Rooms rooms;
    AddressCounts per_address;
    std::optional<Site> site;
    std::unordered_set<Connection*> live;
    bool stopping = false;
};

// One connection's place in the count of its remote address; given back
// when the connection ends. A connection from the trusted proxy holds no
// place until its request names the client.
class AddressTicket {
public:
    AddressTicket(Server& server, std::string address, bool counted)
        : server_(&server), address_(std::move(address)), counted_(counted) {}
    AddressTicket(AddressTicket&& other) noexcept
        : server_(other.server_),
          address_(std::move(other.address_)),
          counted_(std::exchange(other.counted_, false)) {}
    AddressTicket& operator=(AddressTicket&&) = delete;
    ~AddressTicket() {
        if (counted_) server_->per_address.give_back(address_);
    }

    // The proxied client's address counted instead; false at its limit.
    bool count_as(const std::string& address) {
        if (!server_->per_address.take(address)) return false;
        address_ = address;
        counted_ = true;
        return true;
    }
    bool counted() const { return counted_; }
    const std::string& address() const { return address_; }

private:
    Server* server_;
    std::string address_;
    bool counted_;
};

std::string_view view(beast::string_view text) { return {text.data(), text.size()}; }
beast::string_view beast_view(std::string_view text) { return {text.data(), text.size()}; }

// A site file's descriptor as Beast's files hold it: an int on POSIX
// systems, a HANDLE on Windows.
template <class Handle>
Handle handle_from(std::intptr_t descriptor) {
    if constexpr (std::is_pointer_v<Handle>)
        return reinterpret_cast<Handle>(descriptor);
    else
        return static_cast<Handle>(descriptor);
}

std::string text_of(const tcp::endpoint& endpoint) {
    return canonical_address(endpoint.address().to_string()).value_or(endpoint.address().to_string());
}

std::string seconds_text(std::chrono::milliseconds duration) {
    const auto count = duration.count();
    return count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
}

// A member of a room: the WebSocket connection of one game.
class RoomSession : public Member, public Connection, public std::enable_shared_from_this<RoomSession> {
public:
    RoomSession(Server& server, beast::tcp_stream&& stream, AddressTicket ticket)
        : server_(server), ws_(std::move(stream)), timer_(ws_.get_executor()), ticket_(std::move(ticket)) {
        server_.live.insert(this);
    }
    ~RoomSession() override { server_.connection_ended(*this); }

    void run(http::request<http::empty_body> request) {
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = server_.limits.upgrade_timeout;  // the closing handshake too
        timeouts.idle_timeout = websocket::stream_base::none();       // this session's timer watches
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
            response.set(http::field::server, "vornlisk-server");
            response.set(http::field::sec_websocket_protocol, beast_view(room::subprotocol));
        }));
        // Messages are read piece by piece up to one byte over the limit, so
        // that a larger one closes the connection with this server's own
        // code (Beast's own limit would send 1009) while the stream stays
        // sound for the closing handshake.
        ws_.read_message_max(0);
        ws_.control_callback([this](websocket::frame_type, beast::string_view) { heard_frame(); });
        name_ = room::room_name_from_target(view(request.target()));
        ws_.async_accept(request,
                         [self = shared_from_this()](beast::error_code error) { self->on_accept(error); });
    }

    void send_text(std::string_view text) override { queue(std::string(text), true); }

    void send_binary(std::string message) override {
        if (closing_) return;
        if (out_.size() >= max_queued_messages) {
            // It does not read what its partner sends: it cannot play.
            drop("'s connection fell behind", "fell behind");
            return;
        }
        queue(std::move(message), false);
    }

    void close(room::CloseCode code, std::string_view reason) override {
        if (closing_) return;
        closing_ = true;
        room = nullptr;
        timer_.cancel();
        out_.erase(out_.begin() + (writing_ ? 1 : 0), out_.end());
        if (!open_) {
            end_connection();
            return;
        }
        const websocket::close_reason close(static_cast<websocket::close_code>(code),
                                            beast_view(reason.substr(0, max_close_reason_bytes)));
        ws_.async_close(close, [self = shared_from_this()](beast::error_code) { self->end_connection(); });
    }

    const std::string& address() const override { return ticket_.address(); }

    void shut_down() override { close(room::CloseCode::shutting_down, "the server is shutting down"); }

private:
    void on_accept(beast::error_code error) {
        if (error) return;  // the upgrade failed or timed out: nothing more to do
        open_ = true;
        const auto now = Clock::now();
        last_heard_ = now;
        next_ping_ = now + std::chrono::milliseconds(room::ping_interval_ms);
        window_start_ = now;
        if (server_.stopping) {
            close(room::CloseCode::shutting_down, "the server is shutting down");
        } else if (!name_) {
            close(room::CloseCode::bad_room, "a room's name is 1 to 32 letters, digits and -");
        } else {
            switch (server_.rooms.enter(*name_, *this)) {
                case Rooms::Entry::hosts:
                case Rooms::Entry::joins:
                    break;
                case Rooms::Entry::full:
                    close(room::CloseCode::room_full, "the room is full");
                    break;
                case Rooms::Entry::server_full:
                    close(room::CloseCode::server_full, "the server has no room for another room");
                    break;
            }
        }
        name_.reset();  // the name is kept only by the rooms
        read();         // also while closing: the close handshake reads the answer
        schedule();
    }

    void read() {
        in_.consume(in_.size());
        read_piece();
    }

    void read_piece() {
        ws_.async_read_some(
            in_, server_.limits.max_message_bytes + 1 - in_.size(),
            [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_read(error); });
    }

    void on_read(beast::error_code error) {
        if (closing_) return;
        if (!error && in_.size() > server_.limits.max_message_bytes) {
            too_large();
            return;
        }
        if (!error && !ws_.is_message_done()) {
            read_piece();
            return;
        }
        if (error) {
            // A close frame from the member is leaving; anything else is a
            // connection lost. Beast has answered a close frame already.
            if (error == websocket::error::closed)
                server_.rooms.leave(*this, "the other player left", "left");
            else
                server_.rooms.leave(*this, "the other player's connection was lost", "was lost");
            closing_ = true;
            timer_.cancel();
            end_connection();
            return;
        }
        if (heard_frame()) return;
        // The games' messages are binary; text is the server's own, never
        // passed from one member to the other.
        if (ws_.got_binary()) server_.rooms.relay(*this, beast::buffers_to_string(in_.data()));
        if (!closing_) read();
    }

    void too_large() {
        fail(room::CloseCode::too_large,
             "a message larger than " + std::to_string(server_.limits.max_message_bytes) + " bytes",
             "the other player sent a message too large", "sent a message too large");
    }

    // A frame (message, ping or pong) heard: counts against the flood limit.
    // True once the member has been closed for flooding.
    bool heard_frame() {
        const auto now = Clock::now();
        last_heard_ = now;
        if (now - window_start_ >= std::chrono::seconds(1)) {
            window_start_ = now;
            frames_in_window_ = 0;
        }
        if (++frames_in_window_ <= server_.limits.max_messages_per_second) return false;
        if (!flooded_) {
            flooded_ = true;
            // Not from inside Beast's control callback: after it.
            net::post(ws_.get_executor(), [self = shared_from_this()] {
                self->fail(room::CloseCode::flooding,
                           "more than " + std::to_string(self->server_.limits.max_messages_per_second) +
                               " messages in a second",
                           "the other player sent too many messages", "flooded the server");
            });
        }
        return true;
    }

    // The member broke a rule: it leaves its room and is closed.
    void fail(room::CloseCode code, const std::string& reason, std::string_view for_other,
              std::string_view why) {
        if (closing_) return;
        server_.rooms.leave(*this, for_other, why);
        close(code, reason);
    }

    // The member cannot be told anything: its connection is simply ended.
    void drop(std::string_view for_other_suffix, std::string_view why) {
        server_.rooms.leave(*this, "the other player" + std::string(for_other_suffix), why);
        closing_ = true;
        timer_.cancel();
        out_.clear();
        end_connection();
    }

    void queue(std::string data, bool text) {
        if (closing_) return;
        out_.push_back({std::move(data), text});
        write_next();
    }

    void write_next() {
        if (writing_ || out_.empty() || closing_) return;
        writing_ = true;
        ws_.text(out_.front().text);
        ws_.async_write(
            net::buffer(out_.front().data),
            [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_write(error); });
    }

    void on_write(beast::error_code error) {
        writing_ = false;
        if (!out_.empty()) out_.pop_front();
        if (error) {
            if (!closing_) drop("'s connection was lost", "was lost");
            return;
        }
        write_next();
    }

    // One timer for the pings this side sends, the idle limit and the
    // host's wait alone.
    void schedule() {
        if (closing_) return;
        auto deadline = std::min(next_ping_, last_heard_ + server_.limits.idle_limit);
        if (waiting_alone()) deadline = std::min(deadline, room->opened + server_.limits.alone_limit);
        timer_.expires_at(deadline);
        timer_.async_wait([self = shared_from_this()](beast::error_code error) {
            if (!error) self->on_timer();
        });
    }

    bool waiting_alone() const { return room != nullptr && room->host == this && room->joiner == nullptr; }

    void on_timer() {
        if (closing_) return;
        const auto now = Clock::now();
        if (now >= last_heard_ + server_.limits.idle_limit) {
            fail(room::CloseCode::silent, "nothing heard for " + seconds_text(server_.limits.idle_limit),
                 "the other player's connection fell silent", "fell silent");
            return;
        }
        if (waiting_alone() && now >= room->opened + server_.limits.alone_limit) {
            fail(room::CloseCode::waited_too_long,
                 "nobody joined in " + seconds_text(server_.limits.alone_limit), "", "waited too long");
            return;
        }
        if (now >= next_ping_) {
            next_ping_ = now + std::chrono::milliseconds(room::ping_interval_ms);
            if (!pinging_) {
                pinging_ = true;
                ws_.async_ping({},
                               [self = shared_from_this()](beast::error_code) { self->pinging_ = false; });
            }
        }
        schedule();
    }

    void end_connection() {
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    struct Outgoing {
        std::string data;
        bool text;
    };

    Server& server_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer in_;
    std::deque<Outgoing> out_;
    net::steady_timer timer_;
    AddressTicket ticket_;
    std::optional<std::string> name_;
    bool open_ = false;
    bool closing_ = false;
    bool writing_ = false;
    bool pinging_ = false;
    bool flooded_ = false;
    Clock::time_point last_heard_;
    Clock::time_point next_ping_;
    Clock::time_point window_start_;
    int frames_in_window_ = 0;
};

// A connection until it asks for an upgrade: the site's files, or the
// upgrade handed to a room session.
class HttpSession : public Connection, public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(Server& server, tcp::socket&& socket, AddressTicket ticket)
        : server_(server), stream_(std::move(socket)), ticket_(std::move(ticket)) {
        server_.live.insert(this);
    }
    ~HttpSession() override { server_.connection_ended(*this); }

    void run() { read_request(); }

    void shut_down() override {
        beast::error_code ignored;
        stream_.socket().close(ignored);
    }

private:
    void read_request() {
        parser_.emplace();
        parser_->header_limit(max_request_head_bytes);
        parser_->body_limit(0);
        stream_.expires_after(server_.limits.upgrade_timeout);
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_request(error); });
    }

    void on_request(beast::error_code error) {
        if (error || server_.stopping) {
            shut_down();
            return;
        }
        auto& request = parser_->get();
        if (!ticket_.counted()) {
            // From the trusted proxy: the client is the address it forwards.
            const auto client = forwarded_client(view(request["X-Forwarded-For"]));
            if (!ticket_.count_as(client.value_or(ticket_.address()))) {
                respond_text(http::status::service_unavailable, "Too many connections from one address.\n",
                             false);
                return;
            }
        }
        if (websocket::is_upgrade(request)) {
            if (!offers_subprotocol(view(request[http::field::sec_websocket_protocol]), room::subprotocol)) {
                respond_text(http::status::bad_request,
                             "This server speaks the WebSocket protocol " + std::string(room::subprotocol) +
                                 " only.\n",
                             false);
                return;
            }
            std::make_shared<RoomSession>(server_, std::move(stream_), std::move(ticket_))
                ->run(parser_->release());
            return;
        }
        serve(request);
    }

    void serve(const http::request<http::empty_body>& request) {
        const bool keep_alive = request.keep_alive();
        if (request.method() != http::verb::get && request.method() != http::verb::head) {
            http::response<http::string_body> response{http::status::method_not_allowed, request.version()};
            response.set(http::field::allow, "GET, HEAD");
            send_text_response(std::move(response), "Only GET and HEAD.\n", keep_alive);
            return;
        }
        const std::string_view target = view(request.target());
        const std::string_view encodings = view(request[http::field::accept_encoding]);
        std::optional<SiteFile> file;
        if (server_.site) file = server_.site->open(target, accepts_gzip(encodings));
        if (!file) {
            respond_text(http::status::not_found, "Not found.\n", keep_alive);
            return;
        }
        beast::file opened;
        opened.native_handle(handle_from<beast::file::native_handle_type>(file->descriptor));
        const auto set_headers = [&](auto& response) {
            response.set(http::field::server, "vornlisk-server");
            response.set(http::field::content_type, beast_view(file->content_type));
            response.set(http::field::cache_control, "no-cache");
            response.set("X-Content-Type-Options", "nosniff");
            response.set(http::field::vary, "Accept-Encoding");
            if (file->gzipped) response.set(http::field::content_encoding, "gzip");
            response.keep_alive(keep_alive);
        };
        if (request.method() == http::verb::head) {
            http::response<http::empty_body> response{http::status::ok, request.version()};
            set_headers(response);
            response.content_length(file->size);
            send(std::move(response));
            return;
        }
        http::response<http::file_body> response{http::status::ok, request.version()};
        beast::error_code error;
        response.body().reset(std::move(opened), error);
        if (error) {
            respond_text(http::status::internal_server_error, "The file cannot be read.\n", false);
            return;
        }
        set_headers(response);
        response.prepare_payload();
        send(std::move(response));
    }

    void respond_text(http::status status, const std::string& text, bool keep_alive) {
        send_text_response(http::response<http::string_body>{status, 11}, text, keep_alive);
    }

    void send_text_response(http::response<http::string_body> response, const std::string& text,
                            bool keep_alive) {
        response.set(http::field::server, "vornlisk-server");
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        response.set(http::field::cache_control, "no-cache");
        response.keep_alive(keep_alive);
        response.body() = text;
        response.prepare_payload();
        send(std::move(response));
    }

    template <typename Body>
    void send(http::response<Body>&& response) {
        auto held = std::make_shared<http::response<Body>>(std::move(response));
        response_ = held;
        // A slow reader gets as long for a response as a member for a message.
        stream_.expires_after(server_.limits.idle_limit);
        http::async_write(
            stream_, *held,
            [self = shared_from_this(), close = held->need_eof()](beast::error_code error, std::size_t) {
                self->response_.reset();
                if (error || close) {
                    beast::error_code ignored;
                    self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                    return;
                }
                self->read_request();
            });
    }

    Server& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_{max_request_head_bytes};
    std::optional<http::request_parser<http::empty_body>> parser_;
    std::shared_ptr<void> response_;
    AddressTicket ticket_;
};

class Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(Server& server, tcp::acceptor&& acceptor)
        : server_(server), acceptor_(std::move(acceptor)), retry_(*server.context) {}

    void accept() {
        acceptor_.async_accept([self = shared_from_this()](beast::error_code error, tcp::socket socket) {
            self->on_accept(error, std::move(socket));
        });
    }

    void stop() {
        beast::error_code ignored;
        acceptor_.close(ignored);
        retry_.cancel();
    }

private:
    void on_accept(beast::error_code error, tcp::socket socket) {
        if (error == net::error::operation_aborted || !acceptor_.is_open()) return;
        if (error) {
            // Out of descriptors (or another passing fault): try again a
            // little later rather than at once in a busy loop.
            retry_.expires_after(accept_retry);
            retry_.async_wait([self = shared_from_this()](beast::error_code wait_error) {
                if (!wait_error) self->accept();
            });
            return;
        }
        admit(std::move(socket));
        accept();
    }

    void admit(tcp::socket socket) {
        beast::error_code error;
        const tcp::endpoint peer = socket.remote_endpoint(error);
        if (error || server_.live.size() >= static_cast<std::size_t>(server_.limits.max_connections)) return;
        const std::string address = text_of(peer);
        const bool proxied = server_.options.trusted_proxy == address;
        if (!proxied && !server_.per_address.take(address)) return;  // closed as it goes
        socket.set_option(tcp::no_delay(true), error);
        std::make_shared<HttpSession>(server_, std::move(socket), AddressTicket(server_, address, !proxied))
            ->run();
    }

    Server& server_;
    tcp::acceptor acceptor_;
    net::steady_timer retry_;
};

// Every address: IPv6 with IPv4 mapped in where the machine has IPv6, else IPv4.
tcp::acceptor open_acceptor(net::io_context& context, const ServerOptions& options) {
    tcp::acceptor acceptor(context);
    const auto bind = [&](const tcp::endpoint& endpoint, bool dual_stack) {
        acceptor.open(endpoint.protocol());
        if (dual_stack) acceptor.set_option(net::ip::v6_only(false));
        acceptor.set_option(net::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen(net::socket_base::max_listen_connections);
    };
    if (!options.listen_address.empty()) {
        bind(tcp::endpoint(net::ip::make_address(options.listen_address), options.port), false);
        return acceptor;
    }
    try {
        bind(tcp::endpoint(tcp::v6(), options.port), true);
    } catch (const boost::system::system_error&) {
        if (acceptor.is_open()) acceptor.close();
        bind(tcp::endpoint(tcp::v4(), options.port), false);
    }
    return acceptor;
}

// A path in the server's lines: UTF-8, whatever the system's own names.
std::string text_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

int run_server(const ServerOptions& options) {
    prepare_server_process();
    Server server(options);
    if (options.site) {
        try {
            server.site.emplace(*options.site);
        } catch (const std::filesystem::filesystem_error& error) {
            std::fprintf(stderr, "vornlisk-server: cannot serve the site %s: %s\n",
                         text_of(*options.site).c_str(), error.code().message().c_str());
            return 1;
        }
    }
    // The sessions still held by the context's handlers when it goes refer
    // to the server, which outlives it.
    net::io_context context(1);
    server.context = &context;
    std::shared_ptr<Listener> listener;
    try {
        tcp::acceptor acceptor = open_acceptor(context, options);
        const tcp::endpoint local = acceptor.local_endpoint();
        std::fprintf(stderr, "vornlisk-server: listening on %s port %u%s\n",
                     options.listen_address.empty() ? "every address" : text_of(local).c_str(),
                     static_cast<unsigned>(local.port()),
                     server.site ? (", serving " + text_of(server.site->folder())).c_str() : "");
        listener = std::make_shared<Listener>(server, std::move(acceptor));
    } catch (const boost::system::system_error& error) {
        std::fprintf(stderr, "vornlisk-server: cannot listen on %s port %u: %s\n",
                     options.listen_address.empty() ? "every address" : options.listen_address.c_str(),
                     static_cast<unsigned>(options.port), error.code().message().c_str());
        return 1;
    }
    listener->accept();

    net::signal_set signals(context, SIGTERM, SIGINT);
    net::steady_timer grace(context);
    signals.async_wait([&](beast::error_code error, int) {
        if (error) return;
        Server::log("stopping: every room closed");
        server.stopping = true;
        listener->stop();
        server.rooms.close_all(room::CloseCode::shutting_down, "the server is shutting down", "stopped");
        const std::vector<Connection*> others(server.live.begin(), server.live.end());
        for (Connection* connection : others)
            if (server.live.contains(connection)) connection->shut_down();
        if (server.live.empty()) context.stop();
        grace.expires_after(shutdown_grace);
        grace.async_wait([&](beast::error_code wait_error) {
            if (!wait_error) context.stop();
        });
    });
    context.run();
    server.context = nullptr;
    return 0;
}

}  // namespace vornlisk::server
