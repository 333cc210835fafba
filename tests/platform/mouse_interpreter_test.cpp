/*
 * Feeds small hand-assembled routines to the x86 interpreter and checks the registers, memory and
 * interrupt calls they leave behind. A routine starts at a chosen offset in a 64-byte block and
 * must come back with a far return (0xCB) and an empty stack. run_until_end tells the two outcomes
 * apart: no status when the routine returned, ExitStatus::Error when the interpreter stopped it.
 * Parameterised cases cover jumps, stores and faults, and a last test runs random blocks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/x86_interpreter.h"
#include "support/test_machine.h"

namespace vornlisk {
namespace {

using testing::run_until_end;
using testing::TestMachine;

// Any value would do as long as the block and CS agree, since the interpreter refuses a CS that
// differs from the block's segment.
constexpr std::uint16_t segment = 0x1000;

// Runs code placed at an offset of an otherwise empty paragraph; the
// interrupt stand-in records each call and answers with AX = 0x4242.
struct InterpreterTest : ::testing::Test {
    TestMachine tm;
    std::array<std::uint8_t, 64> memory{};
    CpuRegisters registers;
    std::vector<CpuRegisters> interrupts;

    // A fault ends in an error report that waits for a key; with no key coming, the host quits
    // after 1 ms of idling.
    InterpreterTest() { tm.host.idle_limit_ns = 1'000'000; }

    // The code must fit between offset and the end of the 64 bytes, as the copy does not check.
    // Registers and memory are changed in place, so a test can inspect both afterwards; bytes
    // outside the code stay zero unless the test sets them.
    std::optional<ExitStatus> run(std::vector<std::uint8_t> code, std::uint16_t offset = 6) {
        std::copy(code.begin(), code.end(), memory.begin() + offset);
        registers.cs = segment;
        registers.ip = offset;
        return run_until_end([&] {
            run_far_routine({segment, memory}, registers, [&](CpuRegisters& r) {
                // The copy is taken before AX is overwritten, so a test sees what the routine
                // passed in and, in registers, what it got back.
                interrupts.push_back(r);
                r.ax = 0x4242;
            });
        });
    }
};

TEST_F(InterpreterTest, mov_immediate_sets_each_general_register) {
    // B8, B9, BA and BB load AX, CX, DX and BX with the word that follows, low byte first: 01 A0
    // is 0xA001.
    ASSERT_EQ(run({0xB8, 0x01, 0xA0, 0xB9, 0x02, 0xB0, 0xBA, 0x03, 0xC0, 0xBB, 0x04, 0xD0, 0xCB}),
              std::nullopt);
    EXPECT_EQ(registers.ax, 0xA001);
    EXPECT_EQ(registers.cx, 0xB002);
    EXPECT_EQ(registers.dx, 0xC003);
    EXPECT_EQ(registers.bx, 0xD004);
}

TEST_F(InterpreterTest, int_0x33_hands_the_registers_to_the_driver) {
    ASSERT_EQ(run({0xB8, 0x01, 0x00, 0xCD, 0x33, 0xCB}), std::nullopt);
    ASSERT_EQ(interrupts.size(), 1u);
    EXPECT_EQ(interrupts[0].ax, 1);
    EXPECT_EQ(registers.ax, 0x4242);
}

struct JumpCase {
    std::uint16_t compared_with;
    std::uint16_t bx_after;
};

class InterpreterJumpTest : public InterpreterTest, public ::testing::WithParamInterface<JumpCase> {};

// mov ax, 5; cmp ax, n; jne over "mov bx, 1"; retf
TEST_P(InterpreterJumpTest, jne_jumps_only_when_cmp_found_a_difference) {
    const auto [compared_with, bx_after] = GetParam();
    // The jump distance 3 is the length of "mov bx, 1", so BX stays 0 when the jump is taken.
    // 0x0105 differs from 5 only in its high byte and would pass as equal if just the low bytes
    // were compared.
    ASSERT_EQ(run({0xB8, 0x05, 0x00, 0x3D, static_cast<std::uint8_t>(compared_with & 0xFF),
                   static_cast<std::uint8_t>(compared_with >> 8), 0x75, 0x03, 0xBB, 0x01, 0x00, 0xCB}),
              std::nullopt);
    EXPECT_EQ(registers.bx, bx_after);
}

INSTANTIATE_TEST_SUITE_P(Compare, InterpreterJumpTest,
                         ::testing::Values(JumpCase{5, 1}, JumpCase{6, 0}, JumpCase{0x0105, 0}));

TEST_F(InterpreterTest, jne_jumps_backwards) {
    // 0: retf; 6: cmp ax, 1 (AX is 0); jne -11, back to offset 0
    memory[0] = 0xCB;
    // The jne takes up bytes 9 and 10, and its distance counts from the byte after it: 11 - 11 =
    // 0. Running the far return there leaves IP at 1.
    ASSERT_EQ(run({0x3D, 0x01, 0x00, 0x75, 0xF5}), std::nullopt);
    EXPECT_EQ(registers.ip, 1);
}

TEST_F(InterpreterTest, push_cs_pop_es_sets_es_to_the_code_segment) {
    ASSERT_EQ(run({0x0E, 0x07, 0xCB}), std::nullopt);
    EXPECT_EQ(registers.es, segment);
}

struct StoreCase {
    std::uint8_t mov_register;  // B8 to BB
    // The source register sits in bits 3 to 5: AX 0x06, CX 0x0E, DX 0x16, BX 0x1E. The remaining
    // bits select a plain 16-bit address.
    std::uint8_t modrm;         // the same register as the store's source
};

class InterpreterStoreTest : public InterpreterTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(InterpreterStoreTest, store_through_cs_writes_a_little_endian_word) {
    const auto [mov_register, modrm] = GetParam();
    // mov reg, 0x1234; mov cs:[2], reg; retf. Placed at 20, the code stays clear of bytes 1 to 4,
    // whose outer two show that exactly one word was written.
    ASSERT_EQ(run({mov_register, 0x34, 0x12, 0x2E, 0x89, modrm, 0x02, 0x00, 0xCB}, 20), std::nullopt);
    EXPECT_EQ(memory[2], 0x34);
    EXPECT_EQ(memory[3], 0x12);
    EXPECT_EQ(memory[1], 0);
    EXPECT_EQ(memory[4], 0);
}

INSTANTIATE_TEST_SUITE_P(Registers, InterpreterStoreTest,
                         ::testing::Values(StoreCase{0xB8, 0x06}, StoreCase{0xB9, 0x0E},
                                           StoreCase{0xBA, 0x16}, StoreCase{0xBB, 0x1E}));

TEST_F(InterpreterTest, store_into_the_last_word_of_the_block) {
    // Address 0x3E is 62, so the word fills bytes 62 and 63, the highest place a word store can
    // go.
    ASSERT_EQ(run({0xB9, 0xCD, 0xAB, 0x2E, 0x89, 0x0E, 0x3E, 0x00, 0xCB}), std::nullopt);
    EXPECT_EQ(memory[62], 0xCD);
    EXPECT_EQ(memory[63], 0xAB);
}

struct FaultCase {
    const char* what;
    std::vector<std::uint8_t> code;
    std::uint16_t offset;
};

class InterpreterFaultTest : public InterpreterTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(InterpreterFaultTest, stops_with_a_run_time_error) {
    const FaultCase& fault = GetParam();
    EXPECT_EQ(run(fault.code, fault.offset), ExitStatus::Error) << fault.what;
}

// Jump targets count from offset 11, the byte after the jne: 0xFB is -5 and returns to the cmp at
// 6 for ever, as AX stays 0; 0x7F leads to 138 and 0x80 to -117, both outside the 64 bytes. The
// store at 0x3F would need byte 64, and so would the mov at 62 for its third byte.
INSTANTIATE_TEST_SUITE_P(
    Faults, InterpreterFaultTest,
    ::testing::Values(FaultCase{"opcode outside the set (nop)", {0x90, 0xCB}, 6},
                      FaultCase{"mov sp, imm16", {0xBC, 0x00, 0x00, 0xCB}, 6},
                      FaultCase{"another interrupt", {0xCD, 0x21, 0xCB}, 6},
                      FaultCase{"runaway loop", {0x3D, 0x01, 0x00, 0x75, 0xFB}, 6},
                      FaultCase{"code running off the end of the block", {0xB8, 0x00}, 62},
                      FaultCase{"jump out of the block", {0x3D, 0x01, 0x00, 0x75, 0x7F}, 6},
                      FaultCase{"jump before the block", {0x3D, 0x01, 0x00, 0x75, 0x80}, 6},
                      FaultCase{"word store straddling the end", {0x2E, 0x89, 0x0E, 0x3F, 0x00, 0xCB}, 6},
                      FaultCase{"store far outside", {0x2E, 0x89, 0x0E, 0x00, 0x10, 0xCB}, 6},
                      FaultCase{"cs override on another opcode", {0x2E, 0x8B, 0x0E, 0x00, 0x00, 0xCB}, 6},
                      FaultCase{"store to a register address", {0x2E, 0x89, 0xC1, 0xCB}, 6},
                      FaultCase{"store of sp", {0x2E, 0x89, 0x26, 0x00, 0x00, 0xCB}, 6},
                      FaultCase{"pop with nothing pushed", {0x07, 0xCB}, 6},
                      FaultCase{"retf with a word still pushed", {0x0E, 0xCB}, 6},
                      FaultCase{"stack overflow", {0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E}, 6},
                      FaultCase{"all zero bytes", {}, 6}));

TEST_F(InterpreterTest, code_segment_other_than_the_block_is_refused) {
    // A lone far return would succeed, so the mismatched segment is all that can fail here. run()
    // is not used because it sets CS to the matching value.
    memory[6] = 0xCB;
    registers.cs = segment + 1;
    registers.ip = 6;
    EXPECT_EQ(run_until_end([&] {
                  run_far_routine({segment, memory}, registers, [](CpuRegisters&) {});
              }),
              ExitStatus::Error);
}

// Blocks of bytes drawn mostly from the block's own instruction bytes: each
// run returns or stops with the error report, and no store leaves the block.
TEST(InterpreterRandomBlocks, every_block_returns_or_stops_cleanly) {
    constexpr std::uint8_t alphabet[] = {0xB8, 0xB9, 0xBA, 0xBB, 0xCD, 0x33, 0x3D, 0x75, 0x0E, 0x07, 0x2E,
                                         0x89, 0x06, 0x16, 0x1E, 0xCB, 0x00, 0x02, 0xFF, 0xF0, 0x3E, 0x3F};
    // The fixed seed repeats the same blocks on every run with a given standard library, so a
    // reported trial number can be reproduced.
    std::mt19937 random(1234);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
    // Any byte may be the entry point, so execution can start in the middle of what would
    // otherwise be one instruction.
    std::uniform_int_distribution<int> entry(0, 63);
    for (int trial = 0; trial < 300; ++trial) {
        TestMachine tm;
        tm.host.idle_limit_ns = 1'000'000;
        std::array<std::uint8_t, 64> memory{};
        for (std::uint8_t& byte : memory) byte = alphabet[pick(random)];
        CpuRegisters registers;
        registers.cs = segment;
        registers.ip = static_cast<std::uint16_t>(entry(random));
        const auto status = run_until_end([&] {
            run_far_routine({segment, memory}, registers, [](CpuRegisters& r) { r.ax = 0xFFFF; });
        });
        // A routine that returns gives no status; a Normal ending would mean the program was ended
        // some other way and fails the trial.
        EXPECT_TRUE(!status || *status == ExitStatus::Error) << "trial " << trial;
    }
}

}  // namespace
}  // namespace vornlisk
