#include "host/net/lockstep.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "host/common/script.h"
#include "host/common/wall_pacer.h"
#include "host/net/game_hash.h"
#include "platform/machine.h"

namespace vornlisk {

namespace {

constexpr std::int64_t ns_per_ms = 1'000'000;
constexpr std::uint64_t ms_per_second = 1000;
// How long one look at the network waits while the game cannot go on.
constexpr int wait_slice_ms = 2;
// Hashes a side may hold unanswered: the other side is never more than an
// input delay (at most a second) away.
constexpr std::size_t max_open_hashes = 8;
// Input received and not yet taken effect: an input delay's worth at most.
constexpr std::size_t max_peer_queue = 100'000;
// While it waits, a side says so this often, so that the other side does not
// take a pause for a lost network.
constexpr std::int64_t keep_alive_ms = 1000;

std::int64_t wall_ms() { return wall_clock_ns() / 1'000'000; }

}  // namespace

int input_delay_for_round_trip(int round_trip_ms, int variance_ms) {
    const int one_way = (std::max(round_trip_ms, 0) + 1) / 2;
    const int delay =
        one_way + 2 * std::max(variance_ms, 0) + static_cast<int>(Lockstep::send_interval_ms) + 2;
    return std::clamp(delay, static_cast<int>(Lockstep::send_interval_ms), int{max_input_delay_ms});
}

Lockstep::Lockstep(NetLink& link, Settings settings, ScriptRecorder* recorder,
                   std::function<void()> while_waiting)
    : link_(link),
      settings_(settings),
      recorder_(recorder),
      while_waiting_(std::move(while_waiting)),
      delay_ms_(settings.input_delay_ms),
      last_heard_wall_ms_(wall_ms()) {}

void Lockstep::step(Machine& machine, std::span<const NetInput> local) {
    if (failed_ || closed_ || leaving_) return;
    const auto now_ms = static_cast<std::uint64_t>(machine.clock.now_ns() / ns_per_ms);
    const bool in_duel = machine.display.mode == ScreenMode::Graphics320x200;
    if (!in_duel)
        in_duel_since_ms_.reset();
    else if (!in_duel_since_ms_)
        in_duel_since_ms_ = now_ms;
    const std::uint64_t due_ms = now_ms + static_cast<std::uint64_t>(delay_ms_);
    for (NetInput input : local) {
        // The joiner's mouse moves nothing: the host works the menu.
        if (input.kind == NetInput::Kind::Mouse && settings_.side == NetSide::Joiner) continue;
        if (input.kind == NetInput::Kind::Key) {
            const std::optional<KeyPress> sent = key_to_send(input.key, settings_.side, in_duel);
            if (!sent) continue;
            input.key = *sent;
        }
        // Never at or before a time already promised, even when the delay
        // has just become shorter.
        input.at_ms = sent_any_ ? std::max(due_ms, sent_through_ms_ + 1) : due_ms;
        outgoing_.push_back(input);
    }
    const std::uint64_t through =
        std::max({due_ms, sent_through_ms_, outgoing_.empty() ? 0 : outgoing_.back().at_ms});
    // Once a millisecond: both sides step at the same pacing points.
    if (stepped_any_ && now_ms <= last_step_ms_) return;
    stepped_any_ = true;
    last_step_ms_ = now_ms;
    while (!failed_) {
        const NetLink::Event event = link_.receive(0);
        if (event.kind == NetLink::Event::Kind::Nothing) break;
        take_in(machine, event);
        if (event.kind == NetLink::Event::Kind::Closed) break;
    }
    const bool must_wait = !peer_any_ || peer_through_ms_ < now_ms;
    if (!failed_ && (!outgoing_.empty() || !sent_any_ || now_ms >= last_sent_step_ms_ + send_interval_ms ||
                     (must_wait && through > sent_through_ms_))) {
        send_inputs(through);
        last_sent_step_ms_ = now_ms;
    }
    wait_for_peer(machine, now_ms);
    if (failed_ || leaving_) return;
    deliver_due(machine, now_ms, in_duel);
    if (now_ms / ms_per_second > hashed_second_) {
        hashed_second_ = now_ms / ms_per_second;
        const std::uint64_t hash = game_state_hash(machine);
        own_hashes_[hashed_second_] = hash;
        link_.send(StateHash{hashed_second_, hash});
        compare_hashes(machine);
        if (settings_.side == NetSide::Host && settings_.adapt_delay) adapt_delay();
    }
}

void Lockstep::send_inputs(std::uint64_t through_ms) {
    // At most max_inputs_per_packet to a message; only the last one makes
    // the new promise.
    std::size_t first = 0;
    do {
        const std::size_t count = std::min(outgoing_.size() - first, max_inputs_per_packet);
        Inputs message;
        message.inputs.assign(outgoing_.begin() + static_cast<std::ptrdiff_t>(first),
                              outgoing_.begin() + static_cast<std::ptrdiff_t>(first + count));
        first += count;
        message.through_ms = first < outgoing_.size() ? sent_through_ms_ : through_ms;
        link_.send(message);
    } while (first < outgoing_.size());
    own_queue_.insert(own_queue_.end(), outgoing_.begin(), outgoing_.end());
    outgoing_.clear();
    sent_through_ms_ = through_ms;
    sent_any_ = true;
}

void Lockstep::wait_for_peer(Machine& machine, std::uint64_t now_ms) {
    std::int64_t last_said_ms = wall_ms();
    while (!failed_ && !leaving_ && (paused() || !peer_any_ || peer_through_ms_ < now_ms)) {
        if (peer_left_) {
            fail(machine, peer_left_reason_);
            return;
        }
        const NetLink::Event event = link_.receive(wait_slice_ms);
        const std::int64_t wall = wall_ms();
        if (event.kind != NetLink::Event::Kind::Nothing) {
            take_in(machine, event);
        } else if (wall - last_heard_wall_ms_ >= silence_limit_ms) {
            fail(machine, "the other player left (nothing heard for 5 s)");
            return;
        }
        // A long wait (a pause on either side) is no silence of the network.
        if (wall - last_said_ms >= keep_alive_ms) {
            link_.send(Pause{paused_here_});
            last_said_ms = wall;
        }
        if (while_waiting_) while_waiting_();
    }
}

void Lockstep::take_in(Machine& machine, const NetLink::Event& event) {
    switch (event.kind) {
        case NetLink::Event::Kind::Nothing:
            return;
        case NetLink::Event::Kind::Closed:
            peer_left_ = true;
            if (peer_left_reason_.empty())
                peer_left_reason_ = event.text.empty() ? "the other player left" : event.text;
            return;
        case NetLink::Event::Kind::Fault:
            fail(machine, "the other player sent a bad message: " + event.text);
            return;
        case NetLink::Event::Kind::Received:
            break;
    }
    last_heard_wall_ms_ = wall_ms();
    std::visit(
        [&](const auto& message) {
            using M = std::decay_t<decltype(message)>;
            if constexpr (std::is_same_v<M, Inputs>) {
                take_in_inputs(machine, message);
            } else if constexpr (std::is_same_v<M, StateHash>) {
                take_in_hash(machine, message);
            } else if constexpr (std::is_same_v<M, Delay>) {
                if (settings_.side == NetSide::Host)
                    fail(machine, "the other player sent a bad message: a delay from the joiner");
                else
                    delay_ms_ = message.input_delay_ms;
            } else if constexpr (std::is_same_v<M, Pause>) {
                paused_there_ = message.paused;
            } else if constexpr (std::is_same_v<M, Bye>) {
                peer_left_ = true;
                peer_left_reason_ = "the other player left";
            } else if constexpr (std::is_same_v<M, Ping> || std::is_same_v<M, Pong>) {
                // The link's own measure of the round trip: nothing to the game.
            } else {
                fail(machine, "the other player sent a bad message: a greeting in the middle of the game");
            }
        },
        event.message);
}

void Lockstep::take_in_inputs(Machine& machine, const Inputs& inputs) {
    // Inputs come in time order, each after everything promised before.
    const char* fault = nullptr;
    if (peer_any_ && inputs.through_ms < peer_through_ms_) fault = "input out of order";
    std::uint64_t previous = peer_queue_.empty() ? 0 : peer_queue_.back().at_ms;
    for (const NetInput& input : inputs.inputs) {
        if (fault != nullptr) break;
        if ((peer_any_ && input.at_ms <= peer_through_ms_) || input.at_ms < previous)
            fault = "input out of order";
        else if (input.kind == NetInput::Kind::Mouse && settings_.side == NetSide::Host)
            fault = "a mouse event from the joiner";
        previous = input.at_ms;
    }
    if (fault == nullptr && peer_queue_.size() + inputs.inputs.size() > max_peer_queue)
        fault = "too much input at once";
    if (fault != nullptr) {
        fail(machine, std::string("the other player sent a bad message: ") + fault);
        return;
    }
    // The rules for keys outside the duel hold wherever the key takes effect.
    for (const NetInput& input : inputs.inputs) {
        if (input.kind != NetInput::Kind::Key) continue;
        if (const char* broken = broken_key_rule(input.key, peer_side(), false)) {
            fail(machine, broken);
            return;
        }
    }
    peer_queue_.insert(peer_queue_.end(), inputs.inputs.begin(), inputs.inputs.end());
    peer_through_ms_ = inputs.through_ms;
    peer_any_ = true;
}

void Lockstep::take_in_hash(Machine& machine, const StateHash& hash) {
    if (peer_hashed_any_ && hash.second <= peer_hashed_second_) {
        fail(machine, "the other player sent a bad message: state hashes out of order");
        return;
    }
    peer_hashed_any_ = true;
    peer_hashed_second_ = hash.second;
    peer_hashes_[hash.second] = hash.hash;
    compare_hashes(machine);
}

void Lockstep::compare_hashes(Machine& machine) {
    while (!own_hashes_.empty() && !peer_hashes_.empty() &&
           own_hashes_.begin()->first == peer_hashes_.begin()->first) {
        const auto [second, hash] = *own_hashes_.begin();
        if (hash != peer_hashes_.begin()->second) {
            fail(machine, "the two games went out of step at virtual time " + std::to_string(second) + " s");
            return;
        }
        own_hashes_.erase(own_hashes_.begin());
        peer_hashes_.erase(peer_hashes_.begin());
    }
    if (!own_hashes_.empty() && !peer_hashes_.empty()) {
        fail(machine, "the other player sent a bad message: a state hash for a second that did not come");
        return;
    }
    if (own_hashes_.size() > max_open_hashes || peer_hashes_.size() > max_open_hashes)
        fail(machine, "the other player sends no state hashes in time");
}

bool Lockstep::surely_in_duel_when_sent(std::uint64_t at_ms) const {
    // A key taking effect at at_ms was stamped at most the largest input
    // delay (and the millisecond a late input of the same step adds) before.
    constexpr std::uint64_t longest_stamp_ms = max_input_delay_ms + 2;
    return in_duel_since_ms_ && *in_duel_since_ms_ + longest_stamp_ms <= at_ms;
}

void Lockstep::deliver_due(Machine& machine, std::uint64_t now_ms, bool in_duel) {
    // The host's input first at any one time: the two queues merged by time.
    auto due = [now_ms](const std::vector<NetInput>& queue, std::size_t index) {
        return index < queue.size() && queue[index].at_ms <= now_ms;
    };
    std::vector<NetInput>& host_queue = settings_.side == NetSide::Host ? own_queue_ : peer_queue_;
    std::vector<NetInput>& joiner_queue = settings_.side == NetSide::Host ? peer_queue_ : own_queue_;
    std::size_t h = 0, j = 0;
    while (!failed_ && (due(host_queue, h) || due(joiner_queue, j))) {
        const bool host_next =
            due(host_queue, h) && (!due(joiner_queue, j) || host_queue[h].at_ms <= joiner_queue[j].at_ms);
        const NetInput& input = host_next ? host_queue[h++] : joiner_queue[j++];
        const NetSide owner = host_next ? NetSide::Host : NetSide::Joiner;
        const std::int64_t at_ns = static_cast<std::int64_t>(input.at_ms) * ns_per_ms;
        if (input.kind == NetInput::Kind::Key) {
            if (owner == peer_side()) {
                if (const char* broken =
                        broken_key_rule(input.key, owner, surely_in_duel_when_sent(input.at_ms))) {
                    fail(machine, broken);
                    break;
                }
            }
            // Sent before the duel began, a key acts in it as one sent in it.
            const std::optional<KeyPress> key = in_duel ? own_mage_key(input.key, owner) : input.key;
            if (!key) continue;
            machine.key_press(*key);
            if (recorder_ != nullptr) recorder_->record_key(at_ns, *key);
        } else {
            machine.mouse_event(input.x, input.y, input.buttons);
            if (recorder_ != nullptr) recorder_->record_mouse(at_ns, input.x, input.y, input.buttons);
        }
    }
    host_queue.erase(host_queue.begin(), host_queue.begin() + static_cast<std::ptrdiff_t>(h));
    joiner_queue.erase(joiner_queue.begin(), joiner_queue.begin() + static_cast<std::ptrdiff_t>(j));
}

void Lockstep::adapt_delay() {
    const int target = input_delay_for_round_trip(link_.round_trip_ms(), link_.round_trip_variance_ms());
    // Small wobbles of the round trip leave the delay alone.
    if (std::abs(target - delay_ms_) < 2) return;
    delay_ms_ = target;
    link_.send(Delay{static_cast<std::uint16_t>(delay_ms_)});
}

void Lockstep::set_paused(bool paused) {
    if (paused == paused_here_ || failed_ || closed_) return;
    paused_here_ = paused;
    link_.send(Pause{paused});
}

void Lockstep::fail(Machine& machine, const std::string& why) {
    if (failed_) return;
    failed_ = true;
    std::fprintf(stderr, "vornlisk: %s\n", why.c_str());
    machine.ending_status = ExitStatus::Error;
    machine.request_quit();
}

void Lockstep::program_ended(Machine& machine, bool quit_recorded) {
    if (closed_) return;
    closed_ = true;
    // A replay of the recording ends by itself where this game ended.
    if (recorder_ != nullptr && !quit_recorded) recorder_->record_end(machine.clock.now_ns());
    if (failed_) {
        // The other side is gone or broke the rules: no waiting for it.
        link_.close_now();
        return;
    }
    link_.send(Bye{});
    link_.close();
}

}  // namespace vornlisk
