#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/net/net_link.h"
#include "host/net/own_mage_keys.h"

namespace vornlisk {

class Machine;
class ScriptRecorder;

// The input delay for a measured round trip: the other side must hold our
// input before its clock reaches the time it takes effect, with room for the
// spread of the round trip and for the interval between our messages.
int input_delay_for_round_trip(int round_trip_ms, int variance_ms);

// Lockstep network play. Each side stamps its player's input with the
// virtual time at which it takes effect (its own time plus the input delay)
// and sends it; before its clock passes a millisecond, a side waits until it
// holds the other side's input up to there. Both machines then hand the same
// input to the game at the same virtual times, host's input first, and play
// the same game. Every virtual second both compare a hash of their state.
class Lockstep {
public:
    struct Settings {
        NetSide side = NetSide::Host;
        int input_delay_ms = 0;
        bool adapt_delay = false;  // the host follows the round trip
    };
    // recorder may be null; while_waiting, when set, runs every few
    // milliseconds of waiting for the other side (the window keeps reading
    // its events).
    Lockstep(NetLink& link, Settings settings, ScriptRecorder* recorder,
             std::function<void()> while_waiting = {});

    // At the first pacing point of each virtual millisecond, with this side's
    // input since the last step (times are stamped here).
    void step(Machine& machine, std::span<const NetInput> local);
    // The program ended here: tell the other side and close the connection.
    // quit_recorded: the recording already ends with this side's quit.
    void program_ended(Machine& machine, bool quit_recorded);

    // What runs every few milliseconds of waiting for the other side.
    void set_while_waiting(std::function<void()> while_waiting) { while_waiting_ = std::move(while_waiting); }
    // This side's player closed the game: no more waiting for the other side.
    void leave() { leaving_ = true; }

    // This side's game stands still (or goes on); the other side's follows.
    void set_paused(bool paused);
    bool paused() const { return paused_here_ || paused_there_; }

    bool failed() const { return failed_; }
    int input_delay_ms() const { return delay_ms_; }

    // Silence of the network for this long ends the session.
    static constexpr std::int64_t silence_limit_ms = 5000;
    // An empty message goes out at least this often in virtual time.
    static constexpr std::uint64_t send_interval_ms = 8;

private:
    void take_in(Machine& machine, const NetLink::Event& event);
    void take_in_inputs(Machine& machine, const Inputs& inputs);
    void take_in_hash(Machine& machine, const StateHash& hash);
    void compare_hashes(Machine& machine);
    void send_inputs(std::uint64_t through_ms);
    void wait_for_peer(Machine& machine, std::uint64_t now_ms);
    void deliver_due(Machine& machine, std::uint64_t now_ms, bool in_duel);
    bool surely_in_duel_when_sent(std::uint64_t at_ms) const;
    NetSide peer_side() const { return settings_.side == NetSide::Host ? NetSide::Joiner : NetSide::Host; }
    void adapt_delay();
    void fail(Machine& machine, const std::string& why);

    NetLink& link_;
    Settings settings_;
    ScriptRecorder* recorder_;
    std::function<void()> while_waiting_;

    int delay_ms_;
    std::vector<NetInput> outgoing_;     // stamped, not yet sent
    std::vector<NetInput> own_queue_;    // sent, not yet taken effect
    std::vector<NetInput> peer_queue_;   // received, not yet taken effect
    std::uint64_t sent_through_ms_ = 0;  // nothing more of ours up to here
    bool sent_any_ = false;
    std::uint64_t last_sent_step_ms_ = 0;
    std::uint64_t last_step_ms_ = 0;
    bool stepped_any_ = false;
    // The first step of the duel's screen as it stands now: the rules for
    // the other side's keys in the duel hold once it has stood for longer
    // than any input delay.
    std::optional<std::uint64_t> in_duel_since_ms_;
    std::uint64_t peer_through_ms_ = 0;
    bool peer_any_ = false;
    std::uint64_t hashed_second_ = 0;
    std::uint64_t peer_hashed_second_ = 0;
    bool peer_hashed_any_ = false;
    std::map<std::uint64_t, std::uint64_t> own_hashes_, peer_hashes_;
    std::int64_t last_heard_wall_ms_ = 0;
    bool peer_left_ = false;
    std::string peer_left_reason_;
    bool paused_here_ = false, paused_there_ = false;
    bool failed_ = false;
    bool closed_ = false;
    bool leaving_ = false;
};

}  // namespace vornlisk
