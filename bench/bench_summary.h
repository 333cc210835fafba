#pragma once

#include <cstdio>

// Closing lines: each benchmark file may register a writer that sums up the
// figures of its benchmarks (those that ran) once all of them have run.
namespace vornlisk::bench {

using SummaryWriter = void (*)(std::FILE* out);

// For a namespace-scope initialiser; returns true.
bool add_summary_writer(SummaryWriter writer);
void write_summaries(std::FILE* out);

}  // namespace vornlisk::bench
