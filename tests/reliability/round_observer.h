#pragma once

#include <cstddef>
#include <vector>

namespace vornlisk {
class Machine;
}

namespace vornlisk::testing {

// What the process held when a menu appeared.
struct UsageSample {
    long resident_kb = 0;
    long peak_resident_kb = 0;
    std::size_t open_files = 0;
};

// Watches a run at its pacing points and counts what the game went through:
// menus reached (the pointer comes on), games started (the switch to
// 320x200 for the sprite loading) and duels ended (a duellist has lost all
// his hit points). Takes a usage sample at every menu.
class RoundObserver {
public:
    void see(const Machine& machine);

    int menus_reached() const { return static_cast<int>(at_menu_.size()); }
    int games_started() const { return games_started_; }
    int duels_ended() const { return duels_ended_; }
    const std::vector<UsageSample>& at_menu() const { return at_menu_; }

private:
    bool pointer_shown_ = false;
    bool in_320x200_ = false;
    bool someone_dead_ = false;
    int games_started_ = 0;
    int duels_ended_ = 0;
    std::vector<UsageSample> at_menu_;
};

}  // namespace vornlisk::testing
