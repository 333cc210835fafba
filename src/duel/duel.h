#pragma once

namespace vornlisk {

void start_duel();
void run_duel();
void settle_status();

}  // namespace vornlisk
