#pragma once

#include <string_view>

namespace vornlisk {

// A wait for something outside the game (the other player of a network
// game): the host shows what is waited for and says, every few
// milliseconds, whether to go on waiting. The window shows the text over a
// blank picture and gives up on Escape or its closing; both hosts give up
// on a stop signal (stop_signals.h).
class Waiting {
public:
    virtual ~Waiting() = default;
    // What is waited for, one line for the player.
    virtual void show(std::string_view what) = 0;
    // False once the player gave up.
    virtual bool go_on() = 0;
};

// Waiting in a terminal: the text is already on its lines; a stop signal
// gives up.
class WaitingInTerminal : public Waiting {
public:
    void show(std::string_view) override {}
    bool go_on() override;
};

}  // namespace vornlisk
