/*
 * Interprets a small set of 8086 instructions held in one 64-byte block, for a routine entered by
 * a far call. The loop fetches an opcode at cs:ip, and each branch fetches its own operands, so ip
 * already points past the instruction when it takes effect. Registers and block belong to the
 * caller and change in place, also when the run stops with an error; only the small stack is
 * private to a call.
 */
#include "platform/x86_interpreter.h"

#include <source_location>

#include "platform/program_ending.h"

namespace vornlisk {

namespace {

constexpr std::uint8_t mov_ax_imm16 = 0xB8;  // B8 to BB: AX, CX, DX, BX
constexpr std::uint8_t mov_bx_imm16 = 0xBB;
constexpr std::uint8_t int_imm8 = 0xCD;
constexpr std::uint8_t cmp_ax_imm16 = 0x3D;
constexpr std::uint8_t jne_rel8 = 0x75;
constexpr std::uint8_t push_cs = 0x0E;
constexpr std::uint8_t pop_es = 0x07;
constexpr std::uint8_t cs_override = 0x2E;
constexpr std::uint8_t mov_rm16_r16 = 0x89;
constexpr std::uint8_t retf = 0xCB;
constexpr std::uint8_t mouse_interrupt = 0x33;
// ModR/M of "[disp16], r16": mod 00, r/m 110, the register in bits 3 to 5.
constexpr std::uint8_t direct_address_mask = 0xC7;
constexpr std::uint8_t direct_address = 0x06;

// A few words are plenty: the block pushes one value at most.
constexpr std::size_t stack_words = 8;

// The default argument is evaluated at each call, so the error carries the place of the check that
// failed.
[[noreturn]] void illegal_function_call(std::source_location where = std::source_location::current()) {
    run_time_error("Illegal function call", where);
}

class Cpu {
public:
    Cpu(CodeParagraph memory, CpuRegisters& registers) : memory_(memory), r_(registers) {}

    std::uint8_t fetch_byte() {
        // Checked before every byte, so a jump out of the block or an operand cut off by its end
        // stops here, not at the jump itself.
        if (r_.cs != memory_.segment || r_.ip >= CodeParagraph::size) illegal_function_call();
        return memory_.bytes[r_.ip++];
    }
    std::uint16_t fetch_word() {
        const std::uint8_t low = fetch_byte();
        // Words are little-endian: B8 03 00 loads AX with 3.
        return static_cast<std::uint16_t>(low | fetch_byte() << 8);
    }

    // The general registers in their 8086 encoding order: AX, CX, DX, BX.
    std::uint16_t& general_register(int code) {
        switch (code) {
            case 0:
                return r_.ax;
            case 1:
                return r_.cx;
            case 2:
                return r_.dx;
            case 3:
                return r_.bx;
        }
        illegal_function_call();
    }

    void store_word(std::uint16_t offset, std::uint16_t value) {
        // The last word that fits starts at offset 62 and fills bytes 62 and 63.
        if (offset > CodeParagraph::size - 2) illegal_function_call();
        memory_.bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
        memory_.bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    }

    void push(std::uint16_t value) {
        if (stack_depth_ == stack_words) illegal_function_call();
        stack_[stack_depth_++] = value;
    }
    std::uint16_t pop() {
        if (stack_depth_ == 0) illegal_function_call();
        return stack_[--stack_depth_];
    }
    // A far return with words of the routine's own still pushed would return
    // to an address that the caller never gave.
    bool stack_balanced() const { return stack_depth_ == 0; }

private:
    // The copy still refers to the caller's bytes, so stores are seen by the caller and by later
    // fetches.
    CodeParagraph memory_;
    CpuRegisters& r_;
    std::array<std::uint16_t, stack_words> stack_{};
    std::size_t stack_depth_ = 0;
};

}  // namespace

void run_far_routine(CodeParagraph memory, CpuRegisters& registers,
                     const std::function<void(CpuRegisters&)>& int_0x33) {
    Cpu cpu(memory, registers);
    for (int executed = 0; executed < max_instructions_per_call; ++executed) {
        const std::uint8_t opcode = cpu.fetch_byte();
        if (opcode >= mov_ax_imm16 && opcode <= mov_bx_imm16) {
            cpu.general_register(opcode - mov_ax_imm16) = cpu.fetch_word();
        } else if (opcode == int_imm8) {
            if (cpu.fetch_byte() != mouse_interrupt) illegal_function_call();
            // The handler gets the live registers, and the next fetch uses whatever cs and ip it
            // leaves.
            int_0x33(registers);
        } else if (opcode == cmp_ax_imm16) {
            registers.zero_flag = registers.ax == cpu.fetch_word();
        } else if (opcode == jne_rel8) {
            const auto displacement = static_cast<std::int8_t>(cpu.fetch_byte());
            // The displacement counts from the next instruction: a jne at 10 leaves ip at 12, so
            // FC (-4) leads to 8.
            if (!registers.zero_flag) registers.ip = static_cast<std::uint16_t>(registers.ip + displacement);
        } else if (opcode == push_cs) {
            cpu.push(registers.cs);
        } else if (opcode == pop_es) {
            registers.es = cpu.pop();
        } else if (opcode == cs_override) {
            if (cpu.fetch_byte() != mov_rm16_r16) illegal_function_call();
            const std::uint8_t modrm = cpu.fetch_byte();
            if ((modrm & direct_address_mask) != direct_address) illegal_function_call();
            // ModR/M 1E passes the mask as 06 and gives register 3, BX; codes 4 to 7 are refused.
            const std::uint16_t source = cpu.general_register((modrm >> 3) & 7);
            cpu.store_word(cpu.fetch_word(), source);
        } else if (opcode == retf) {
            if (!cpu.stack_balanced()) illegal_function_call();
            return;
        } else {
            illegal_function_call();
        }
    }
    // Reached only when the instruction limit runs out before a far return.
    illegal_function_call();
}

}  // namespace vornlisk
