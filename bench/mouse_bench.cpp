// A mouse event run through the block's handler by the interpreter, against
// the three word stores that the handler makes.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "bench_summary.h"
#include "platform/mouse.h"
#include "support/mouse_block_bytes.h"
#include "support/test_machine.h"

namespace {

using vornlisk::testing::TestMachine;

// Nanoseconds per event of the last run of each benchmark, for the summary.
double through_block_ns = 0, bare_stores_ns = 0;

// Takes its own time as well as the library's, because the summary needs the figure after the run.
// A benchmark may be run several times with different iteration counts; each run overwrites
// ns_per_event.
template <typename Body>
void time_events(benchmark::State& state, double& ns_per_event, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    ns_per_event = elapsed.count() / static_cast<double>(state.iterations());
}

void mouse_event_through_the_block_handler(benchmark::State& state) {
    TestMachine test;
    vornlisk::load_mouse_block(vornlisk::testing::game_mouse_block);
    vornlisk::mouse_install();
    int x = 0;
    time_events(state, through_block_ns, [&] {
        // x cycles through 0 to 511 and its low bit toggles the last argument, so successive
        // events differ. The bare stores use the same values.
        x = (x + 1) & 511;
        test.machine.mouse_event(x, 100, x & 1);
        benchmark::DoNotOptimize(test.machine.mouse.block.data());
    });
}
BENCHMARK(mouse_event_through_the_block_handler);

void bare_three_word_stores(benchmark::State& state) {
    std::array<std::uint8_t, 64> block{};
    int x = 0;
    // Writes the low byte first: 300 becomes 0x2C at offset and 0x01 after it.
    const auto store = [&](std::size_t offset, int value) {
        block[offset] = static_cast<std::uint8_t>(value);
        block[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    time_events(state, bare_stores_ns, [&] {
        x = (x + 1) & 511;
        store(0, x);
        store(2, 100);
        store(4, x & 1);
        // Makes the compiler treat the block as read, so the stores cannot be dropped.
        benchmark::DoNotOptimize(block.data());
    });
}
BENCHMARK(bare_three_word_stores);

void write_summary(std::FILE* out) {
    // Zero means that a benchmark did not run, for instance when filtered out; there is then no
    // ratio to print.
    if (through_block_ns == 0 || bare_stores_ns == 0) return;
    std::fprintf(out, "mouse event through the block: %.1f ns, bare stores: %.2f ns, ratio %.0f\n",
                 through_block_ns, bare_stores_ns, through_block_ns / bare_stores_ns);
}
// The initialiser is there for its side effect: it registers the writer during static
// initialisation.
const bool summary_added = vornlisk::bench::add_summary_writer(write_summary);

}  // namespace
