// The headless host's pacing point against one whose host does nothing:
// pace runs thousands of times per virtual second, so the ratio should stay
// near 1 while no script command is due.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "bench_summary.h"
#include "host/headless/headless_host.h"
#include "platform/machine.h"

namespace {

using vornlisk::Machine;

constexpr std::int64_t loop_pass_ns = 250'000;

std::map<std::string, double>& nanoseconds_per_pace() {
    static std::map<std::string, double> figures;
    return figures;
}

struct IdleHost : vornlisk::Host {
    void pace(Machine&) override {}
};

void pace_until_done(benchmark::State& state, Machine& machine, const char* name) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) machine.pace(loop_pass_ns);
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    nanoseconds_per_pace()[name] = elapsed.count() / static_cast<double>(state.iterations());
}

// A week of waits: nothing falls due while the benchmark runs.
vornlisk::Script week_of_waiting() {
    std::string text;
    for (int day = 0; day < 7; ++day) text += "wait 86400000\n";
    return vornlisk::parse_script(text, "bench").script;
}

void headless_pace_nothing_due(benchmark::State& state) {
    const vornlisk::ShotFolder no_shots;  // the script takes none
    vornlisk::HeadlessHost host(week_of_waiting(), no_shots, std::nullopt);
    Machine machine(host, {});
    vornlisk::MachineScope scope(machine);
    pace_until_done(state, machine, "headless");
}
BENCHMARK(headless_pace_nothing_due);

void idle_host_pace(benchmark::State& state) {
    IdleHost host;
    Machine machine(host, {});
    vornlisk::MachineScope scope(machine);
    pace_until_done(state, machine, "idle");
}
BENCHMARK(idle_host_pace);

void write_summary(std::FILE* out) {
    const auto& figures = nanoseconds_per_pace();
    if (!figures.contains("headless") || !figures.contains("idle")) return;
    std::fprintf(out, "headless pace: %.2f ns, idle host pace: %.2f ns, ratio %.2f\n", figures.at("headless"),
                 figures.at("idle"), figures.at("headless") / figures.at("idle"));
}
const bool summary_added = vornlisk::bench::add_summary_writer(write_summary);

}  // namespace
