#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vornlisk {

// FNV-1a, 64 bits: a quick hash for comparing state between two machines,
// not a defence against anyone who means harm.
class FnvHash {
public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ bytes[i]) * 0x100000001b3ULL;
    }
    void add(std::string_view text) { add(text.data(), text.size()); }
    template <typename Number>
    void add_number(Number number) {
        const auto wide = static_cast<std::uint64_t>(number);
        for (int i = 0; i < 8; ++i) {
            const auto byte = static_cast<unsigned char>(wide >> (8 * i));
            add(&byte, 1);
        }
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

}  // namespace vornlisk
