// A stretch of duel with both spells flying, against the bare keyboard polls
// that pace the same number of passes.
#include <benchmark/benchmark.h>

#include <limits>

#include "data/records.h"
#include "duel/duel.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "support/test_machine.h"

namespace {

using vornlisk::testing::TestMachine;

// One pass takes 250,000 ns of virtual time, so 4 passes make a millisecond and 10,000 passes make
// 2.5 virtual seconds.
constexpr std::int64_t passes = 10'000;
constexpr std::int64_t pass_ns = 250'000;

void fill_solid(vornlisk::SpriteBuffer& buffer, int size, std::uint8_t value) {
    buffer.width = buffer.height = static_cast<std::int16_t>(size);
    buffer.pixels.assign(static_cast<std::size_t>(size * size), value);
}

void duel_passes_with_spells_in_flight(benchmark::State& state) {
    fill_solid(vornlisk::sprite_set.kaldren_sprite, 48, 0x10);
    fill_solid(vornlisk::sprite_set.bryx_sprite, 48, 0x20);
    // Spell kinds count from 1; entry 0 is left as it is.
    for (int kind = 1; kind <= 4; ++kind) fill_solid(vornlisk::sprite_set.spell_sprites[kind], 19, 0x41);
    for (auto _ : state) {
        state.PauseTiming();
        // The mages are globals that outlive the machine, so each iteration resets them or it
        // would start from the previous one's state.
        vornlisk::kaldren = vornlisk::Mage{};
        vornlisk::bryx = vornlisk::Mage{};
        TestMachine test;
        vornlisk::set_screen_mode(vornlisk::ScreenMode::Graphics320x200);
        // Both cast again as soon as their spells have hit, with points enough
        // that the duel never ends.
        for (std::int64_t pass = 4; pass < passes; pass += 160) {
            // pass / 4 turns passes into milliseconds: the keys come at 1 ms, 41 ms, 81 ms and so
            // on, the last at 2481 ms.
            test.host.key_at_ms(pass / 4, vornlisk::testing::char_key('z'));
            test.host.key_at_ms(pass / 4, vornlisk::testing::char_key('5'));
            // The same moment as the two keys, in nanoseconds: pass 164 gives 41,000,000 ns, or 41
            // ms.
            test.host.at_ns(pass * pass_ns, [](vornlisk::Machine&) {
                for (vornlisk::Mage* mage : {&vornlisk::kaldren, &vornlisk::bryx})
                    mage->damage = mage->magic_spent = 0;
            });
        }
        // An action that does nothing, at 2.5 s: it puts the last scheduled event at the end of
        // the stretch, after the last keys.
        test.host.at_ns(passes * pass_ns, [](vornlisk::Machine&) {});
        test.host.idle_limit_ns = 0;
        state.ResumeTiming();
        vornlisk::testing::run_until_end([] { vornlisk::start_duel(); });
    }
    // Items are passes in both benchmarks, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * passes);
}
BENCHMARK(duel_passes_with_spells_in_flight)->Unit(benchmark::kMillisecond);

void bare_polls_for_as_many_passes(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        TestMachine test;
        // Half the maximum leaves room for adding a time to the limit without overflow.
        test.host.idle_limit_ns = std::numeric_limits<std::int64_t>::max() / 2;
        state.ResumeTiming();
        for (std::int64_t pass = 0; pass < passes; ++pass) benchmark::DoNotOptimize(vornlisk::poll_key());
    }
    state.SetItemsProcessed(state.iterations() * passes);
}
BENCHMARK(bare_polls_for_as_many_passes)->Unit(benchmark::kMillisecond);

}  // namespace
