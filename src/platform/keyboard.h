#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vornlisk {

// "" when no key waits, one character for a key with a character, NUL and
// the scan code for an extended key. Each call is one pacing point.
std::string poll_key();
std::string to_upper(std::string_view text);
// Waits for a key pressed during the wait (n = 0: for nothing else), or at
// most n seconds of 18.2 Hz ticks. The key stays in the buffer.
void wait_key_or_seconds(std::int32_t seconds);
// Writes the prompt and "? ", lets the user edit a line, returns its item.
std::string read_line(std::string_view prompt);

}  // namespace vornlisk
