// vornlisk-server under load on loopback: R rooms of two members, each
// sending a 40-byte message every 8 ms (a game's pattern), for a while;
// the time from a member's send to the other's receipt through the server
// (p50, p99, max), set against the same pattern over plain TCP connections
// between the members in the same run (the peer: loopback and this tool
// without the server), and the server's share of a core and its memory.
// Then idle members, each alone in a room, up to a count, and the memory
// the server holds for them.
//   room_server_bench SERVER_BINARY [--seconds S] [--rooms 1,100,1000,4000]
//                     [--idle 10000,19000] [--threads N]
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Measures how long small stamped messages take between paired members, first through a server run
// as a child process, then over direct TCP, and prints both side by side. The main thread sets up
// connections, sleeps through the measured time and collects results, while worker threads each
// run one io_context and own the members assigned to them. A member's timer, socket and histogram
// are used on its worker's thread once that runs, so requests reach them by post instead of locks.
// Results are merged only after the workers have been joined. A last part measures server memory
// with idle connections.
constexpr std::size_t message_bytes = 40;
constexpr auto send_interval = std::chrono::milliseconds(8);
// Latencies are counted in microsecond buckets up to this; beyond it, in the last.
constexpr std::size_t histogram_buckets = 1'000'000;
// Connections being made at once while rooms fill.
constexpr int connecting_at_once = 256;

std::int64_t now_ns() {
    // The steady clock never jumps back, and both members of a pair live in this process, so a
    // stamp from one can be subtracted from the other's time.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct Histogram {
    std::vector<std::uint64_t> counts = std::vector<std::uint64_t>(histogram_buckets);
    std::uint64_t total = 0;
    // A time of 2,500,000 ns goes to bucket 2500; a negative one counts as 0, and a second or more
    // lands in bucket 999,999.
    void add(std::int64_t nanoseconds) {
        const auto micro = static_cast<std::size_t>(std::max<std::int64_t>(0, nanoseconds / 1000));
        ++counts[std::min(micro, histogram_buckets - 1)];
        ++total;
    }
    // Adding bucket by bucket lets percentiles be taken over all workers' messages together, which
    // could not be worked out from each worker's own percentiles.
    void merge(const Histogram& other) {
        for (std::size_t i = 0; i < histogram_buckets; ++i) counts[i] += other.counts[i];
        total += other.total;
    }
    double percentile_ms(double share) const {
        if (total == 0) return 0;
        // The rank of the wanted sample, counted from 1: with 100 samples a share of 0.99 gives
        // 98.01, cut to 98, plus 1, so the 99th smallest. The loop below adds up buckets until it
        // reaches that rank and returns the bucket's lower edge.
        const auto wanted = static_cast<std::uint64_t>(share * static_cast<double>(total - 1)) + 1;
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < histogram_buckets; ++i)
            if ((seen += counts[i]) >= wanted) return static_cast<double>(i) / 1000.0;
        return static_cast<double>(histogram_buckets) / 1000.0;
    }
    // Because the last bucket takes everything beyond it, the highest figure this can give is
    // 999.999 ms.
    double max_ms() const {
        for (std::size_t i = histogram_buckets; i-- > 0;)
            if (counts[i] != 0) return static_cast<double>(i) / 1000.0;
        return 0;
    }
};

// One client thread: its own io_context and what it measured.
struct Worker {
    // The hint of 1 tells Asio that a single thread runs this context, which is also why handlers
    // of members on one worker never overlap.
    net::io_context context{1};
    Histogram latencies;
    std::uint64_t skipped = 0;  // sends dropped because the previous one was still going
    // Changed by a posted handler and read in arrival handlers, both on this worker's thread, so a
    // plain bool is enough.
    bool measuring = false;
    std::thread thread;
};

// vornlisk-server as a child process, its limits raised for the load.
class Server {
public:
    explicit Server(const std::string& binary) {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(pipe_ends[1], 2);
            close(pipe_ends[0]);
            execl(binary.c_str(), binary.c_str(), "--listen", "127.0.0.1:0", "--max-rooms", "1000000",
                  "--max-connections", "1000000", "--max-per-address", "1000000", "--max-message-rate",
                  "1000000", "--idle-timeout", "86400", "--alone-timeout", "86400",
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves out the exit handlers and buffered
            // output that the child copied from its parent.
            _exit(127);
        }
        // The parent must give up its own write end, or the reading below would never see the end
        // of the log after the child has gone.
        close(pipe_ends[1]);
        log_ = fdopen(pipe_ends[0], "r");
        char line[512];
        while (std::fgets(line, sizeof line, log_) != nullptr) {
            const char* at = std::strstr(line, " port ");
            if (at != nullptr) {
                // The searched text is six characters long, so the number starts at at + 6, and
                // atoi stops at the first character after its digits: " port 40123" gives 40123.
                port_ = static_cast<std::uint16_t>(std::atoi(at + 6));
                break;
            }
        }
        // The port is still 0 if the log ended without naming one, for example because the binary
        // could not be run.
        if (port_ == 0) throw std::runtime_error("the server did not start");
        // The log goes on being read, so that the server never blocks on it.
        drain_ = std::thread([this] {
            char rest[4096];
            while (std::fgets(rest, sizeof rest, log_) != nullptr) {
            }
        });
    }
    ~Server() {
        // The order matters: the child's end closes the pipe, that ends the drain thread's loop so
        // that join returns, and only then may the stream it was reading be closed.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        drain_.join();
        std::fclose(log_);
    }
    std::uint16_t port() const { return port_; }
    // User and system time so far, in seconds.
    double cpu_seconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The second field is the program's name in parentheses and may itself hold spaces, so
        // splitting starts after the last ')' and the space behind it. The first field read is
        // therefore number 3.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        // Fields 14 and 15 are user and system time in clock ticks; with 100 ticks a second, 250
        // and 50 make 3.0 s.
        for (int i = 3; fields >> field; ++i)
            if (i == 14 || i == 15) ticks += std::stod(field);
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    double rss_mib() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        // The kernel gives this figure in KiB, so a line with 20480 returns 20.0; without such a
        // line the result is 0.
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
        return 0;
    }

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    FILE* log_ = nullptr;
    std::thread drain_;
};

// What a member does with a message heard: the stamp in it gives the time
// it took from the other member.
void note_arrival(Worker& worker, const char* data, std::size_t size) {
    // Messages of any other length, such as the server's own texts, carry no stamp. The time of
    // arrival, not of sending, decides whether a message is counted.
    if (size != message_bytes || !worker.measuring) return;
    std::int64_t sent = 0;
    // Copied instead of read through a cast pointer, since the receive buffer need not be aligned
    // for a 64-bit integer.
    std::memcpy(&sent, data, sizeof sent);
    worker.latencies.add(now_ns() - sent);
}

std::array<char, message_bytes> stamped_message() {
    std::array<char, message_bytes> message{};
    // The stamp fills the first 8 of the 40 bytes and the rest stay zero. It is taken just before
    // the write starts, so time spent in the write counts as latency.
    const std::int64_t stamp = now_ns();
    std::memcpy(message.data(), &stamp, sizeof stamp);
    return message;
}

// A member's sending: a stamped message every send_interval from `next` on;
// one that falls due while the last is still being written is counted as
// skipped instead. Each member writes `out` its own way.
struct Pacer {
    explicit Pacer(Worker& owner) : worker(owner), timer(owner.context) {}

    // `write` is the member's function that writes `out` and clears
    // `writing` once done; `self` keeps the member, and so this, alive.
    template <class Member>
    void tick(std::shared_ptr<Member> self, void (Member::*write)()) {
        // An absolute time is used, so delays in running the handler do not add up: after a tick
        // due at 8 ms that runs at 11 ms, the next is still due at 16 ms.
        timer.expires_at(next);
        timer.async_wait([this, self = std::move(self), write](beast::error_code error) mutable {
            // Cancelling the timer arrives here as an error. Returning without a new wait ends the
            // chain and lets go of its hold on the member.
            if (error) return;
            next += send_interval;
            // A stream allows one write at a time, and `out` is read by the write under way, so it
            // must not be stamped again before that has finished.
            if (writing) {
                ++worker.skipped;
            } else {
                writing = true;
                out = stamped_message();
                (self.get()->*write)();
            }
            // Ownership passes from one wait to the next, so the member lives at least as long as
            // its timer is armed.
            tick(std::move(self), write);
        });
    }

    Worker& worker;
    net::steady_timer timer;
    std::array<char, message_bytes> out{};
    bool writing = false;
    // Must be set before the first tick, which waits for exactly this time; both play functions do
    // so.
    Clock::time_point next;
};

// A member of a room through the server.
class RoomMember : public std::enable_shared_from_this<RoomMember> {
public:
    // The stream and the timer are bound to the worker's context, so their handlers run on its
    // thread.
    RoomMember(Worker& worker) : worker_(worker), ws_(worker.context), pacer_(worker) {}

    // Connects and upgrades; `done` is called with whether it worked and,
    // once the room is full for a host, again with the "joined" text read.
    void connect(std::uint16_t port, const std::string& target, std::function<void(bool)> done) {
        // Connecting is requested from the main thread or from another worker's handler, so it is
        // posted to the thread that owns the stream. shared_from_this requires the member to be
        // held by a shared_ptr already.
        net::post(worker_.context,
                  [self = shared_from_this(), port, target, done = std::move(done)]() mutable {
                      self->start_connect(port, target, std::move(done));
                  });
    }

    // Sends every 8 ms from `start` on, and reads what the other sends.
    void play(Clock::time_point start) {
        net::post(worker_.context, [self = shared_from_this(), start] {
            self->pacer_.next = start;
            // From here two independent chains run, one of timed sends and one of reads, each
            // holding its own reference to the member.
            self->pacer_.tick(self, &RoomMember::write);
            self->read();
        });
    }

    // Stays connected, reading (so that the server's pings are answered).
    void idle() {
        // A WebSocket stream handles control frames such as pings only while a read is under way,
        // so even a silent member has to keep one pending.
        net::post(worker_.context, [self = shared_from_this()] { self->read(); });
    }

    // Cancelling ends the send chain, and closing the socket makes a pending read or write
    // complete with an error, so nothing is started again by the read handler. There is no
    // WebSocket closing handshake.
    void stop() {
        net::post(worker_.context, [self = shared_from_this()] {
            beast::error_code ignored;
            self->pacer_.timer.cancel();
            beast::get_lowest_layer(self->ws_).socket().close(ignored);
        });
    }

private:
    void start_connect(std::uint16_t port, const std::string& target, std::function<void(bool)> done) {
        // Kept in the member because the connection, the handshake and the first read can each be
        // the step that reports the result.
        done_ = std::move(done);
        beast::get_lowest_layer(ws_).async_connect(
            tcp::endpoint(net::ip::make_address("127.0.0.1"), port),
            [self = shared_from_this(), target](beast::error_code error) {
                if (error) return self->done_(false);
                // Without this, Nagle's algorithm could hold back small messages until earlier
                // data is acknowledged, and that wait would appear as latency. DirectMember sets
                // the same option to keep the comparison fair.
                beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true));
                // The masks need no cryptographic strength here: the tool's
                // own work stays small beside the server's.
                self->ws_.secure_prng(false);
                // Has to be set before the handshake, since it adds the subprotocol header to the
                // upgrade request.
                self->ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
                    request.set(beast::http::field::sec_websocket_protocol, "vornlisk-room-1");
                }));
                self->ws_.async_handshake("127.0.0.1", target, [self](beast::error_code handshake_error) {
                    if (handshake_error) return self->done_(false);
                    self->read_text();
                });
            });
    }

    // Success is reported only once a first message has come from the server, not straight after
    // the handshake. This read has finished before play or idle starts the next one, as a stream
    // allows only one at a time.
    void read_text() {
        ws_.async_read(in_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->done_(false);
            self->in_.consume(self->in_.size());
            self->done_(true);
        });
    }

    void read() {
        ws_.async_read(in_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return;
            // A flat_buffer keeps its content in one contiguous piece, so the whole message can be
            // passed on as a pointer and a size.
            const auto data = self->in_.cdata();
            note_arrival(self->worker_, static_cast<const char*>(data.data()), data.size());
            // async_read appends to the buffer. If a message were left in it, the next one would
            // make the size 80 and note_arrival would drop it.
            self->in_.consume(self->in_.size());
            self->read();
        });
    }

    void write() {
        ws_.binary(true);
        // The buffer only refers to pacer_.out without copying it, so `writing` stays set until
        // the handler runs. The handler clears it after a failed write as well.
        ws_.async_write(net::buffer(pacer_.out), [self = shared_from_this()](beast::error_code, std::size_t) {
            self->pacer_.writing = false;
        });
    }

    Worker& worker_;
    websocket::stream<beast::tcp_stream> ws_;
    Pacer pacer_;
    beast::flat_buffer in_;
    std::function<void(bool)> done_;
};

// The peer: one end of a plain TCP connection between two members, the same
// pattern without the server.
class DirectMember : public std::enable_shared_from_this<DirectMember> {
public:
    DirectMember(Worker& worker, tcp::socket socket)
        : worker_(worker), socket_(std::move(socket)), pacer_(worker) {
        socket_.set_option(tcp::no_delay(true));
    }
    void play(Clock::time_point start) {
        net::post(worker_.context, [self = shared_from_this(), start] {
            self->pacer_.next = start;
            self->pacer_.tick(self, &DirectMember::write);
            self->read();
        });
    }
    void stop() {
        net::post(worker_.context, [self = shared_from_this()] {
            beast::error_code ignored;
            self->pacer_.timer.cancel();
            self->socket_.close(ignored);
        });
    }

private:
    void read() {
        // TCP keeps no message boundaries. async_read completes only when all 40 bytes of in_ are
        // filled, and as every send is 40 bytes, each completion is one whole message.
        net::async_read(socket_, net::buffer(in_),
                        [self = shared_from_this()](beast::error_code error, std::size_t) {
                            if (error) return;
                            note_arrival(self->worker_, self->in_.data(), self->in_.size());
                            self->read();
                        });
    }
    void write() {
        net::async_write(
            socket_, net::buffer(pacer_.out),
            [self = shared_from_this()](beast::error_code, std::size_t) { self->pacer_.writing = false; });
    }

    Worker& worker_;
    tcp::socket socket_;
    Pacer pacer_;
    std::array<char, message_bytes> in_{};
};

struct Workers {
    // Held by pointer because members and threads keep references to the workers, and an
    // io_context cannot be moved.
    std::vector<std::unique_ptr<Worker>> all;
    std::vector<std::unique_ptr<net::executor_work_guard<net::io_context::executor_type>>> guards;
    explicit Workers(int count) {
        for (int i = 0; i < count; ++i) all.push_back(std::make_unique<Worker>());
    }
    // Neighbouring indexes go to different workers when there are at least two: with four, room 0
    // uses workers 0 and 1, room 1 uses 2 and 3, and room 2 starts again at 0.
    Worker& pick(std::size_t i) { return *all[i % all.size()]; }
    void start() {
        for (auto& worker : all) {
            // Without a guard, run() would return as soon as its context had nothing to do, and
            // later posts would never be carried out.
            guards.push_back(std::make_unique<net::executor_work_guard<net::io_context::executor_type>>(
                worker->context.get_executor()));
            worker->thread = std::thread([&context = worker->context] { context.run(); });
        }
    }
    void set_measuring(bool on) {
        for (auto& worker : all) net::post(worker->context, [w = worker.get(), on] { w->measuring = on; });
    }
    // stop makes run() return even with handlers still waiting. After the joins no thread writes
    // to the histograms, so merged and skipped may be read without locks.
    void finish() {
        guards.clear();
        for (auto& worker : all) {
            worker->context.stop();
            worker->thread.join();
        }
    }
    Histogram merged() const {
        Histogram histogram;
        for (const auto& worker : all) histogram.merge(worker->latencies);
        return histogram;
    }
    std::uint64_t skipped() const {
        std::uint64_t total = 0;
        for (const auto& worker : all) total += worker->skipped;
        return total;
    }
};

// Runs `connect_one(i, done)` for i in [0, count) with at most
// connecting_at_once under way, on the worker threads; false if any failed.
bool connect_all(int count, const std::function<void(int, std::function<void(bool)>)>& connect_one) {
    // Atomic because completions arrive on several worker threads while the calling thread polls
    // the counts.
    std::atomic<int> started{0}, finished{0}, failed{0};
    // Takes the next unused index and starts it; each completion calls this again, so a finished
    // connection makes room for exactly one new one.
    std::function<void()> next = [&] {
        const int i = started++;
        if (i >= count) return;
        connect_one(i, [&](bool ok) {
            // Raised before `finished`, so that when the waiting loop sees the last completion, a
            // failure in it is already visible.
            if (!ok) ++failed;
            ++finished;
            next();
        });
    };
    for (int i = 0; i < std::min(count, connecting_at_once); ++i) next();
    while (finished < count && failed == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return failed == 0;
}

struct LoadFigures {
    Histogram latencies;
    std::uint64_t skipped = 0;
    double cpu_share = 0;
    double rss_mib = 0;
};

// R rooms through the server, all sending for `seconds` (the first second
// not counted).
LoadFigures through_server(const std::string& binary, int rooms, double seconds, int threads) {
    Server server(binary);
    Workers workers(threads);
    workers.start();
    // Sized beforehand, so that workers filling different rooms write to separate slots and the
    // vector never reallocates. Room 3 uses slots 6 and 7.
    std::vector<std::shared_ptr<RoomMember>> members(static_cast<std::size_t>(rooms) * 2);
    const bool connected = connect_all(rooms, [&](int room, std::function<void(bool)> done) {
        const std::string target = "/room/load-" + std::to_string(room);
        auto host = std::make_shared<RoomMember>(workers.pick(static_cast<std::size_t>(room) * 2));
        auto joiner = std::make_shared<RoomMember>(workers.pick(static_cast<std::size_t>(room) * 2 + 1));
        members[static_cast<std::size_t>(room) * 2] = host;
        members[static_cast<std::size_t>(room) * 2 + 1] = joiner;
        // The joiner dials only after the host has had its first message, which fixes who enters
        // the room first. `done` goes on to the joiner, so a room counts as finished when both are
        // in.
        host->connect(server.port(), target, [&, joiner, target, done](bool ok) {
            if (!ok) return done(false);
            // The host has its "host"; the joiner's "join" ends this room's set-up.
            joiner->connect(server.port(), target, done);
        });
    });
    if (!connected) throw std::runtime_error("rooms could not be filled");
    const auto start = Clock::now() + std::chrono::milliseconds(100);
    // The fixed seed gives the same sequence of phases here and in `direct`, so both runs spread
    // their sends alike.
    std::mt19937 random(25);
    for (auto& member : members) {
        // Spreads the members over the 8 ms interval, from 0 to 7999 microseconds, instead of
        // having them all send at one instant.
        const auto phase = std::chrono::microseconds(random() % 8000);
        member->play(start + phase);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    workers.set_measuring(true);
    const double cpu_before = server.cpu_seconds();
    const auto wall_before = Clock::now();
    // The second slept above is taken off: 60 s leaves 59 s measured. A short setting still
    // measures at least half a second.
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.5, seconds - 1)));
    workers.set_measuring(false);
    LoadFigures figures;
    // Processor seconds per elapsed second: 11.8 s used over 59 s gives 0.2, and a server busy on
    // several cores can exceed 1.
    figures.cpu_share = (server.cpu_seconds() - cpu_before) /
                        std::chrono::duration<double>(Clock::now() - wall_before).count();
    // Read before the members stop, while all connections are still open.
    figures.rss_mib = server.rss_mib();
    for (auto& member : members) member->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    workers.finish();
    figures.latencies = workers.merged();
    figures.skipped = workers.skipped();
    return figures;
}

// The peer: R pairs of plain TCP connections on loopback, the same pattern.
LoadFigures direct(int pairs, double seconds, int threads) {
    Workers workers(threads);
    net::io_context setup;
    tcp::acceptor acceptor(setup, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
    std::vector<std::shared_ptr<DirectMember>> members;
    for (int pair = 0; pair < pairs; ++pair) {
        Worker& first = workers.pick(static_cast<std::size_t>(pair) * 2);
        Worker& second = workers.pick(static_cast<std::size_t>(pair) * 2 + 1);
        tcp::socket dialing(first.context);
        // A blocking connect can finish before accept is called, because the system completes it
        // in the listening queue; that lets one thread make both ends in turn.
        dialing.connect(acceptor.local_endpoint());
        tcp::socket accepted(second.context);
        acceptor.accept(accepted);
        members.push_back(std::make_shared<DirectMember>(first, std::move(dialing)));
        members.push_back(std::make_shared<DirectMember>(second, std::move(accepted)));
    }
    // Started only after all pairs are connected, so the main thread has the sockets to itself
    // during set-up.
    workers.start();
    const auto start = Clock::now() + std::chrono::milliseconds(100);
    std::mt19937 random(25);
    for (auto& member : members) member->play(start + std::chrono::microseconds(random() % 8000));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    workers.set_measuring(true);
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.5, seconds - 1)));
    workers.set_measuring(false);
    for (auto& member : members) member->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    workers.finish();
    LoadFigures figures;
    figures.latencies = workers.merged();
    figures.skipped = workers.skipped();
    return figures;
}

// Idle members, each alone in a room, up to each count in turn: the
// server's memory at each.
void idle_members(const std::string& binary, const std::vector<int>& counts, int threads) {
    Server server(binary);
    Workers workers(threads);
    workers.start();
    // The baseline, taken before any member connects, which is subtracted below to get the cost of
    // each one.
    const double empty_mib = server.rss_mib();
    std::vector<std::shared_ptr<RoomMember>> members;
    int held = 0;
    for (const int count : counts) {
        // Members stay connected from one count to the next, so 10000,19000 adds 10,000 and then
        // 9,000. A count not above the number already held is passed over.
        const int more = count - held;
        if (more <= 0) continue;
        std::vector<std::shared_ptr<RoomMember>> batch(static_cast<std::size_t>(more));
        const bool connected = connect_all(more, [&](int i, std::function<void(bool)> done) {
            auto member = std::make_shared<RoomMember>(workers.pick(static_cast<std::size_t>(held + i)));
            batch[static_cast<std::size_t>(i)] = member;
            // The offset by `held` keeps room names distinct across batches, so that each member
            // is alone in its room.
            member->connect(server.port(), "/room/idle-" + std::to_string(held + i), done);
        });
        for (auto& member : batch)
            if (member) {
                member->idle();
                members.push_back(member);
            }
        if (!connected) {
            std::printf("idle: stopped below %d connections (descriptors?)\n", count);
            break;
        }
        held = count;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double rss = server.rss_mib();
        // With 110 MiB in use, 10 MiB when empty and 10,000 members, the share is 100 * 1024 /
        // 10000, or 10.2 KiB each.
        std::printf(
            "idle: %6d members alone in their rooms: server RSS %.1f MiB (%.1f KiB each over the empty "
            "server's %.1f MiB)\n",
            count, rss, (rss - empty_mib) * 1024.0 / count, empty_mib);
        std::fflush(stdout);
    }
    for (auto& member : members) member->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    workers.finish();
}

std::vector<int> numbers_of(const std::string& text) {
    std::vector<int> numbers;
    std::stringstream in(text);
    // "1,100" gives 1 and 100, while an empty text gives an empty list.
    for (std::string part; std::getline(in, part, ',');) numbers.push_back(std::stoi(part));
    return numbers;
}

// Raises the soft limit to the hard one, as every connection takes a descriptor. It has to happen
// before the server is forked, since the child inherits the limit.
void raise_descriptor_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

void run_all(const std::string& binary, double seconds, const std::vector<int>& rooms,
             const std::vector<int>& idle, int threads);

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: room_server_bench SERVER_BINARY [--seconds S] [--rooms 1,100,1000,4000] "
                     "[--idle 10000,19000] [--threads N]\n");
        return 2;
    }
    const std::string binary = argv[1];
    double seconds = 60;
    std::vector<int> rooms = {1, 100, 1000, 4000};
    std::vector<int> idle = {10000, 19000};
    int threads = 4;
    // Options are taken in pairs of name and value; an unknown name is passed over together with
    // its value, and a last name without a value is ignored.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--seconds")
            seconds = std::stod(argv[i + 1]);
        else if (option == "--rooms")
            rooms = numbers_of(argv[i + 1]);
        else if (option == "--idle")
            idle = numbers_of(argv[i + 1]);
        else if (option == "--threads")
            threads = std::stoi(argv[i + 1]);
    }
    // Writing to a connection the other side has closed then returns an error instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);
    raise_descriptor_limit();
    try {
        run_all(binary, seconds, rooms, idle, threads);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "room_server_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}

namespace {

void run_all(const std::string& binary, double seconds, const std::vector<int>& rooms,
             const std::vector<int>& idle, int threads) {
    std::printf(
        "room_server_bench: %zu-byte messages every %lld ms each way, %.0f s a run (the first not counted), "
        "%d client threads\n",
        message_bytes, static_cast<long long>(send_interval.count()), seconds, threads);
    std::printf("%6s | %-26s | %-26s | %-22s | %8s | %8s\n", "rooms", "through the server: p50 p99 max",
                "direct TCP: p50 p99 max", "added: p50 p99 (ms)", "CPU", "RSS");
    for (const int count : rooms) {
        // The server process is gone when this returns, so the direct run that follows does not
        // share the processor with it.
        const LoadFigures server = through_server(binary, count, seconds, threads);
        const LoadFigures peer = direct(count, seconds, threads);
        // The "added" columns subtract one run's percentile from the other's; they are not
        // percentiles of per-message differences.
        std::printf(
            "%6d | %7.3f %7.3f %8.3f ms | %7.3f %7.3f %8.3f ms | %9.3f %9.3f    | %7.1f%% | %5.1f MiB"
            "  (%llu messages, %llu sends skipped; peer %llu, %llu)\n",
            count, server.latencies.percentile_ms(0.5), server.latencies.percentile_ms(0.99),
            server.latencies.max_ms(), peer.latencies.percentile_ms(0.5), peer.latencies.percentile_ms(0.99),
            peer.latencies.max_ms(), server.latencies.percentile_ms(0.5) - peer.latencies.percentile_ms(0.5),
            server.latencies.percentile_ms(0.99) - peer.latencies.percentile_ms(0.99), server.cpu_share * 100,
            server.rss_mib, static_cast<unsigned long long>(server.latencies.total),
            static_cast<unsigned long long>(server.skipped),
            static_cast<unsigned long long>(peer.latencies.total),
            static_cast<unsigned long long>(peer.skipped));
        std::fflush(stdout);
    }
    // A first count of 0, as in --idle 0, skips this part.
    if (!idle.empty() && idle.front() > 0) idle_members(binary, idle, threads);
}

}  // namespace
