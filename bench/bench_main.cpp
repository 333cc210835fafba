/*
 * Runs the registered benchmarks and then hands standard output to each summary writer, in the
 * order of registration.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_summary.h"

namespace vornlisk::bench {

namespace {

// Built on first use, so a writer can register from another file's initialiser before main,
// whichever file is initialised first.
std::vector<SummaryWriter>& summary_writers() {
    static std::vector<SummaryWriter> writers;
    return writers;
}

}  // namespace

bool add_summary_writer(SummaryWriter writer) {
    summary_writers().push_back(writer);
    return true;
}

void write_summaries(std::FILE* out) {
    for (const SummaryWriter writer : summary_writers()) writer(out);
}

}  // namespace vornlisk::bench

// Google Benchmark's own main, with the summaries after the table.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    vornlisk::bench::write_summaries(stdout);
    benchmark::Shutdown();
    return 0;
}
