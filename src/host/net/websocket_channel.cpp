// The one file that speaks WebSocket and TLS: Boost.Beast over Boost.Asio,
// and OpenSSL. Everything else of network play sees WebSocketChannel.
#include "host/net/websocket_channel.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <type_traits>

#include "host/net/trusted_certificates.h"

namespace vornlisk {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// What both kinds of channel own before their stream: the stream is built on them.
struct ChannelBase {
    // Being in a base class, these two are also destroyed after the stream and the resolver that
    // use them.
    asio::io_context io;
    ssl::context tls{ssl::context::tls_client};
};

// What the WebSocket stream runs on: TLS over TCP, or bare TCP. The choice falls at compile time,
// so the plain channel holds no TLS stream.
template <bool Secure>
using Lowest = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

// The channel's handlers run only inside its own calls: open, receive and close run them while
// they wait, and send runs those that are ready. open must succeed before the rest is used, as it
// starts the chain of reads that fills incoming_. From then on one read is under way until one
// fails, and at most one write. The handlers keep a pointer to the channel, so it must stay at one
// address.
template <bool Secure>
class Channel final : private ChannelBase, public WebSocketChannel {
public:
    explicit Channel(const WebSocketTarget& target) : target_(target), ws_(make_stream()), resolver_(io) {}
    ~Channel() override = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    OpenedChannel open(int timeout_ms);

    void send(std::span<const std::uint8_t> bytes) override {
        if (closed_) return;
        // The bytes are copied because the write may go on after the caller's span is gone. Adding
        // to the end of a deque leaves the front message, which may be going out just now, where
        // it is.
        outgoing_.emplace_back(bytes.begin(), bytes.end());
        // Beast allows one write at a time. When one is under way, its handler goes on to this
        // message.
        if (!writing_) write_next();
        io.poll();
    }

    Incoming receive(int wait_ms) override {
        // With a wait_ms of 0 this still runs the handlers that are ready, so a caller can look
        // without waiting.
        run_until([this] { return !incoming_.empty(); }, wait_ms);
        if (incoming_.empty()) return Incoming{};
        Incoming next = std::move(incoming_.front());
        // The ending stays: after Closed, only Closed.
        if (next.kind != Incoming::Kind::Closed) incoming_.pop_front();
        return next;
    }

    void close(int wait_ms) override {
        if (closed_) return;
        // One deadline covers both waits: of 500 ms, a queue that takes 200 to empty leaves 300
        // for the close frame and its answer.
        const Clock::time_point deadline = Clock::now() + Milliseconds(wait_ms);
        // closed_ has to be tested too: a write that fails leaves its message in outgoing_, so the
        // queue would not become empty.
        run_until([this] { return outgoing_.empty() || closed_; }, remaining_ms(deadline));
        if (closed_) return;
        bool done = false;
        ws_.async_close(websocket::close_code::normal, [&done](beast::error_code) { done = true; });
        run_until([&done] { return done; }, remaining_ms(deadline));
        closed_ = true;
    }

private:
    websocket::stream<Lowest<Secure>> make_stream() {
        if constexpr (Secure)
            return websocket::stream<Lowest<Secure>>(io, tls);
        else
            return websocket::stream<Lowest<Secure>>(io);
    }

    static int remaining_ms(Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

    // Runs the handlers that are due until done() or wait_ms have passed.
    template <typename Done>
    void run_until(Done done, int wait_ms) {
        const Clock::time_point deadline = Clock::now() + Milliseconds(wait_ms);
        // An io_context that ran out of work stays stopped, and its run calls return at once until
        // it is restarted.
        if (io.stopped()) io.restart();
        io.poll();
        while (!done() && Clock::now() < deadline) {
            // 0 with the context stopped means that no work is left, so no handler can make done()
            // true, and looping on would only spin until the deadline. 0 without it means that the
            // time is up.
            if (io.run_one_until(deadline) == 0 && io.stopped()) {
                io.restart();
                break;
            }
        }
    }

    // Starts an asynchronous step and runs the handlers until it is done,
    // asking the target's go_on every few milliseconds; once it says no, the step is
    // cancelled and gave_up_ set.
    template <typename Start>
    beast::error_code await(Start start) {
        std::optional<beast::error_code> result;
        // The handler takes whatever follows the error code, so one await serves steps whose
        // handlers get different arguments.
        start([&result](beast::error_code error, auto&&...) { result = error; });
        if (io.stopped()) io.restart();
        while (!result) {
            if (io.run_one_for(Milliseconds(look_ms)) == 0 && io.stopped()) break;
            // After giving up, the loop goes on until the cancelled step has called its handler,
            // because that handler writes to result, which lives in this call. gave_up_ keeps the
            // player from being asked again.
            if (!gave_up_ && target_.go_on && !target_.go_on()) {
                gave_up_ = true;
                resolver_.cancel();
                beast::get_lowest_layer(ws_).cancel();
            }
        }
        // Without a result the context ran out of work before the handler was called, which counts
        // as cancelled.
        return result.value_or(asio::error::operation_aborted);
    }

    void write_next() {
        writing_ = true;
        ws_.binary(true);
        // The buffer only points into the front message, so the message must stay in the queue
        // until the handler takes it off.
        ws_.async_write(asio::buffer(outgoing_.front()), [this](beast::error_code error, std::size_t) {
            writing_ = false;
            if (error) {
                end(error);
                return;
            }
            outgoing_.pop_front();
            if (!outgoing_.empty() && !closed_) write_next();
        });
    }

    void read_next() {
        // Each message starts the next read. Beast also deals with pings, pongs and close frames
        // only while a read is under way, so the chain must go on even when the game expects
        // nothing.
        ws_.async_read(read_buffer_, [this](beast::error_code error, std::size_t) {
            if (error) {
                end(error);
                return;
            }
            Incoming message;
            // A flat_buffer keeps its data in one piece, so a pointer and a size cover the whole
            // message.
            const auto data = read_buffer_.cdata();
            const auto* first = static_cast<const std::uint8_t*>(data.data());
            if (ws_.got_text()) {
                message.kind = Incoming::Kind::Text;
                message.text.assign(reinterpret_cast<const char*>(first), data.size());
            } else {
                message.kind = Incoming::Kind::Binary;
                message.bytes.assign(first, first + data.size());
            }
            // Without this the next message would be added behind this one, and both would be
            // given out as one.
            read_buffer_.consume(read_buffer_.size());
            incoming_.push_back(std::move(message));
            read_next();
        });
    }

    // The connection is over: what the other end said, or what broke.
    void end(beast::error_code error) {
        // A read and a write can both fail when the connection breaks. The first to report gives
        // the ending, and the second is dropped.
        if (closed_) return;
        closed_ = true;
        Incoming ending;
        ending.kind = Incoming::Kind::Closed;
        if (error == websocket::error::closed) {
            ending.close_code = static_cast<std::uint16_t>(ws_.reason().code);
            ending.text = std::string(ws_.reason().reason.c_str());
        } else if (error == websocket::error::message_too_big) {
            ending.too_large = true;
            ending.text = "a message larger than " + std::to_string(target_.max_message_bytes) + " bytes";
            ws_.async_close(websocket::close_code::too_big, [](beast::error_code) {});
        } else if (error == beast::error::timeout) {
            ending.timed_out = true;
            // Multiplied before dividing, so 2500 ms gives 5 s and not 4.
            ending.text = "nothing heard for " + std::to_string(2 * target_.ping_interval_ms / 1000) + " s";
        } else {
            ending.text = error.message();
        }
        incoming_.push_back(std::move(ending));
    }

    // The longest that await blocks before it asks go_on again.
    static constexpr int look_ms = 10;

    // A copy, so the channel does not depend on the caller's target after it is made.
    WebSocketTarget target_;
    bool gave_up_ = false;
    websocket::stream<Lowest<Secure>> ws_;
    tcp::resolver resolver_;
    beast::flat_buffer read_buffer_;
    std::deque<std::vector<std::uint8_t>> outgoing_;
    std::deque<Incoming> incoming_;
    // True from the start of a write until its handler runs; send looks at it to keep writes from
    // overlapping.
    bool writing_ = false;
    bool closed_ = false;
};

// A handshake that ended before anything came back in TLS: a server that
// speaks plain HTTP answers with text, or closes, where OpenSSL looks for a
// record (a TLS server's refusal comes as an alert, and is not one of these).
bool answered_in_plain(const beast::error_code& error, const SSL* session) {
    // In this state the client has sent its greeting and has not yet taken in a TLS answer. A
    // failure further on means that the other end does speak TLS.
    if (SSL_get_state(session) != TLS_ST_CW_CLNT_HELLO) return false;
    if (error == ssl::error::stream_truncated) return true;
    // OpenSSL reports an alert from the other end as SSL_AD_REASON_OFFSET, which is 1000, plus the
    // alert's number: a handshake failure, alert 40, comes as 1040. Smaller reasons are OpenSSL's
    // own complaints about what it read.
    return error.category() == asio::error::get_ssl_category() &&
           ERR_GET_REASON(static_cast<unsigned long>(error.value())) < SSL_AD_REASON_OFFSET;
}

OpenedChannel failed(OpenedChannel::Failure failure, std::string reason, int http_status = 0) {
    OpenedChannel opened;
    opened.failure = failure;
    opened.reason = std::move(reason);
    opened.http_status = http_status;
    return opened;
}

// Goes through four stages under one deadline: look up the name, connect, shake hands in TLS when
// Secure, then upgrade to WebSocket. After each, gave_up_ is tested first, because the cancelled
// step also comes back with an error and would otherwise be reported as an unreachable server.
template <bool Secure>
OpenedChannel Channel<Secure>::open(int timeout_ms) {
    using Failure = OpenedChannel::Failure;
    const Clock::time_point deadline = Clock::now() + Milliseconds(timeout_ms);
    tcp::resolver::results_type addresses;
    // The resolver has no time limit of its own, so this timer cancels it at the deadline. When
    // the timer is itself cancelled, its handler gets an error and leaves the resolver alone.
    asio::steady_timer resolve_timer(io, deadline);
    resolve_timer.async_wait([this](beast::error_code error) {
        if (!error) resolver_.cancel();
    });
    beast::error_code error = await([&](auto handler) {
        resolver_.async_resolve(
            target_.host, std::to_string(target_.port),
            [&addresses, handler](beast::error_code e, tcp::resolver::results_type found) {
                // Stored before handler is called, since that call is what ends the wait.
                addresses = std::move(found);
                handler(e);
            });
    });
    resolve_timer.cancel();
    if (gave_up_) return failed(Failure::GaveUp, {});
    // Giving up was ruled out just above, so an aborted lookup is put down to the deadline.
    if (error == asio::error::operation_aborted) return failed(Failure::Unreachable, "no answer in time");
    if (error) return failed(Failure::Unreachable, error.message());

    beast::tcp_stream& tcp_stream = beast::get_lowest_layer(ws_);
    // Holds for the connection and the TLS handshake alike, until expires_never takes it off.
    tcp_stream.expires_at(deadline);
    error = await([&](auto handler) {
        tcp_stream.async_connect(addresses, [handler](beast::error_code e, auto&&) { handler(e); });
    });
    if (gave_up_) return failed(Failure::GaveUp, {});
    if (error == beast::error::timeout) return failed(Failure::Unreachable, "no answer in time");
    if (error) return failed(Failure::Unreachable, error.message());
    // Each message goes out as it is sent: the lockstep waits for it.
    tcp_stream.socket().set_option(tcp::no_delay(true), error);

    if constexpr (Secure) {
        SSL* session = ws_.next_layer().native_handle();
        // The session was made from this context earlier, but it looks in the context's store only
        // when it checks a certificate, so filling the store before the handshake is soon enough.
        trust_system_certificates(tls.native_handle());
        ws_.next_layer().set_verify_mode(ssl::verify_peer);
        beast::error_code not_an_address;
        asio::ip::make_address(target_.host, not_an_address);
        // The server's name goes with the greeting (SNI) and must be the
        // certificate's; an address must be one of the certificate's.
        if (not_an_address) {
            SSL_set_tlsext_host_name(session, target_.host.c_str());
            SSL_set1_host(session, target_.host.c_str());
        } else {
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session), target_.host.c_str());
        }
        error =
            await([&](auto handler) { ws_.next_layer().async_handshake(ssl::stream_base::client, handler); });
        if (gave_up_) return failed(Failure::GaveUp, {});
        if (error) {
            // Asked before the error itself is looked at, because a refused certificate also shows
            // up as a failed handshake. If the handshake broke before a certificate was checked,
            // the result is still X509_V_OK and the cases below decide.
            const long verified = SSL_get_verify_result(session);
            if (verified != X509_V_OK)
                return failed(Failure::Untrusted, X509_verify_cert_error_string(verified));
            if (error == beast::error::timeout) return failed(Failure::Unreachable, "no answer in time");
            if (answered_in_plain(error, session))
                return failed(Failure::Unreachable,
                              "the server did not answer in TLS (is it a ws:// server?)");
            return failed(Failure::Unreachable, "TLS: " + error.message());
        }
    }

    // The WebSocket stream keeps its own time limits from here on, and a deadline left on the TCP
    // stream would cut off a running game.
    tcp_stream.expires_never();
    websocket::stream_base::timeout limits;
    // The upgrade gets what the earlier stages left: 9200 of 10'000 ms used leaves 800.
    limits.handshake_timeout = Milliseconds(std::max(remaining_ms(deadline), 1));
    // Beast pings when its timer has run half the idle time, and gives up
    // when nothing came in since the last ping.
    limits.idle_timeout = Milliseconds(2 * target_.ping_interval_ms);
    limits.keep_alive_pings = true;
    ws_.set_option(limits);
    const std::string subprotocol = target_.subprotocol;
    // The stream keeps this function, so it holds its own copy of the subprotocol.
    ws_.set_option(websocket::stream_base::decorator([subprotocol](websocket::request_type& request) {
        request.set(beast::http::field::user_agent, "vornlisk");
        request.set(beast::http::field::sec_websocket_protocol, subprotocol);
    }));
    ws_.read_message_max(target_.max_message_bytes);
    websocket::response_type response;
    // An IPv6 address has colons of its own and needs brackets to set the port apart: ::1 with
    // port 8080 becomes [::1]:8080, while a name becomes example.org:8080.
    const std::string host_field = target_.host.find(':') != std::string::npos
                                       ? "[" + target_.host + "]:" + std::to_string(target_.port)
                                       : target_.host + ":" + std::to_string(target_.port);
    error = await([&](auto handler) { ws_.async_handshake(response, host_field, target_.path, handler); });
    if (gave_up_) return failed(Failure::GaveUp, {});
    // The server did answer in HTTP but did not switch to WebSocket, so its status goes back for
    // the caller to explain.
    if (error == websocket::error::upgrade_declined)
        return failed(Failure::Declined, std::string(response.reason()),
                      static_cast<int>(response.result_int()));
    if (error == beast::error::timeout) return failed(Failure::Unreachable, "no answer in time");
    if (error) return failed(Failure::Unreachable, error.message());
    // A completed upgrade is not enough: the server must also name the subprotocol that was
    // offered.
    if (response[beast::http::field::sec_websocket_protocol] != subprotocol)
        return failed(Failure::Unreachable, "the server does not speak " + subprotocol);

    // The first read starts the chain, and can only do so once the upgrade is complete.
    read_next();
    return {};
}

}  // namespace

OpenedChannel open_websocket(const WebSocketTarget& target, int timeout_ms) {
    // The two kinds of channel are different types, hence the generic lambda. Only a channel that
    // opened is handed on; otherwise it is destroyed here. Moving the pointer leaves the channel
    // itself in place, as the read already under way needs.
    auto open = [&](auto channel) {
        OpenedChannel opened = channel->open(timeout_ms);
        if (opened.failure == OpenedChannel::Failure::None) opened.channel = std::move(channel);
        return opened;
    };
    if (target.secure) return open(std::make_unique<Channel<true>>(target));
    return open(std::make_unique<Channel<false>>(target));
}

}  // namespace vornlisk
