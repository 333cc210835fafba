#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace vornlisk {

// The real-mode registers that the mouse block's code uses.
struct CpuRegisters {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, es = 0;
    std::uint16_t cs = 0, ip = 0;
    bool zero_flag = false;
};

// One paragraph of memory holding a block of 8086 code and data.
struct CodeParagraph {
    static constexpr std::size_t size = 64;
    std::uint16_t segment;
    std::array<std::uint8_t, size>& bytes;
};

// More instructions than this in one far call is a runaway routine.
constexpr int max_instructions_per_call = 1000;

// Runs the routine at registers.cs:registers.ip, entered by a far call, until
// its far return. Knows mov r16,imm16; int 0x33 (handed to int_0x33); cmp
// ax,imm16; jne rel8; push cs; pop es; mov cs:[disp16],r16 and retf. Any other
// instruction, code or stores outside the paragraph, another interrupt or a
// runaway stop the program with "Illegal function call".
void run_far_routine(CodeParagraph memory, CpuRegisters& registers,
                     const std::function<void(CpuRegisters&)>& int_0x33);

}  // namespace vornlisk
