#pragma once

namespace vornlisk {

// The 128-bit integer of gcc and clang, for products of 64-bit values that
// must stay exact; __extension__ tells -Wpedantic that it is meant.
__extension__ using Int128 = __int128;

}  // namespace vornlisk
