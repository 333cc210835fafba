/*
 * Carries speed, time of day and mouse from the host's options into the offered game, and from
 * that game into the options of a machine.
 */
#include "host/net/net_options.h"

namespace vornlisk {

Welcome offered_game(const Options& options, const Identity& identity) {
    Welcome game;
    game.identity = identity;
    game.speed_percent = options.speed_percent;
    game.start_of_day_seconds = static_cast<std::int32_t>(options.start_of_day_seconds);
    game.mouse_present = !options.no_mouse;
    return game;
}

MachineOptions network_machine_options(const Options& options, const Welcome& game) {
    MachineOptions machine = machine_options(options);
    // The game's values replace this side's own; whatever else machine_options set stays.
    machine.speed_percent = game.speed_percent;
    machine.start_of_day_seconds = game.start_of_day_seconds;
    machine.mouse_present = game.mouse_present;
    return machine;
}

}  // namespace vornlisk
