// The keyboard poll of every duel pass, the file reads of the GIF reader and
// the speaker's rendering, each against a bare loop doing the same work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "platform/files.h"
#include "platform/keyboard.h"
#include "support/test_machine.h"

namespace {

using vornlisk::testing::TestMachine;

// Times platform calls against bare loops: a key poll against a buffer take with a clock step,
// one-byte reads against a single fread, and a rendered tone against a computed square wave.
// Machines, files and sample vectors are built before the timed loops, so their set-up stays out
// of the figures. The two file benchmarks share a helper that writes the same file anew for each
// of them.
constexpr std::size_t file_bytes = 1 << 20;

TestMachine& machine_running_forever(TestMachine& test) {
    // Raised before the first poll, because the library decides how many iterations run and no key
    // is put in the buffer during them.
    test.host.idle_limit_ns = std::numeric_limits<std::int64_t>::max() / 2;
    return test;
}

void poll_key_empty_buffer(benchmark::State& state) {
    TestMachine test;
    machine_running_forever(test);
    for (auto _ : state) benchmark::DoNotOptimize(vornlisk::poll_key());
}
BENCHMARK(poll_key_empty_buffer);

void bare_take_and_advance(benchmark::State& state) {
    vornlisk::KeyboardBuffer buffer;
    vornlisk::VirtualClock clock;
    for (auto _ : state) {
        clock.advance(250'000);
        benchmark::DoNotOptimize(buffer.take());
    }
}
BENCHMARK(bare_take_and_advance);

std::filesystem::path drive_with_one_megabyte() {
    const auto root = std::filesystem::temp_directory_path() / "vornlisk_bench_drive_a";
    std::filesystem::create_directories(root);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its folder is returned.
    std::ofstream(root / "DATA", std::ios::binary) << std::string(file_bytes, 'x');
    return root;
}

void read_bytes_one_at_a_time_1mb(benchmark::State& state) {
    vornlisk::MachineOptions options;
    options.drive_a = drive_with_one_megabyte();
    TestMachine test(options);
    for (auto _ : state) {
        // Opened anew in each iteration, so that the 1,048,576 one-byte reads start from the
        // beginning of the file again.
        vornlisk::open_binary("A:\\DATA");
        for (std::size_t i = 0; i < file_bytes; ++i) benchmark::DoNotOptimize(vornlisk::read_bytes(1));
        vornlisk::close_all_files();
    }
}
BENCHMARK(read_bytes_one_at_a_time_1mb);

void bare_fread_then_bytes_1mb(benchmark::State& state) {
    const auto path = drive_with_one_megabyte() / "DATA";
    std::vector<char> bytes(file_bytes);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
        for (char byte : bytes) benchmark::DoNotOptimize(std::string(1, byte));
    }
}
BENCHMARK(bare_fread_then_bytes_1mb);

void speaker_render_one_second(benchmark::State& state) {
    vornlisk::Speaker speaker;
    std::vector<std::int32_t> samples(48'000);
    speaker.start_tone({0, std::numeric_limits<std::int64_t>::max(), 1000});
    for (auto _ : state) {
        speaker.render(0, 48'000, samples);
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(speaker_render_one_second);

void bare_square_wave_one_second(benchmark::State& state) {
    std::vector<std::int32_t> samples(48'000);
    for (auto _ : state) {
        // A period is 24 samples high and 24 low, so 48,000 samples hold 1000 periods.
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] += i % 48 < 24 ? 6000 : -6000;
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(bare_square_wave_one_second);

}  // namespace
