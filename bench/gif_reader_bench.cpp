// Our GIF reader against giflib (DGifSlurp) and stb_image on the same files
// in the same run. Ours reads A:\name through the platform's buffered files
// and paints the screen, as New Game does. Each peer decodes the same file
// twice: from memory, its fastest case, and from the file like ours
// (DGifOpenFileName, stbi_load), into buffers of its own.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <stb_image.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "assets/gif_reader.h"
#include "bench_summary.h"
#include "gif_samples.h"
#include "platform/display.h"
#include "platform/files.h"
#include "support/run_program.h"
#include "support/test_machine.h"

namespace vornlisk::bench {

namespace {

// Ours at most this much of giflib's time reading the same file.
constexpr double target_ratio_large = 0.5;
// The sprite files only have to be as quick as giflib.
constexpr double target_ratio_sprite = 1.0;
// Wuffs' published GIF decoding speed, as a multiple of giflib's.
constexpr double wuffs_speed_over_giflib = 2.5;

// Holds a reference, so the sample's bytes have to outlive it. The position never passes the end,
// as the reader takes no more than what is left.
struct MemorySource {
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
};

// giflib's input callback. Near the end it hands over fewer bytes than asked for: with 10 bytes
// left and 255 wanted it returns 10, then 0, which giflib takes as a failed read.
int read_from_memory(GifFileType* gif, GifByteType* into, int length) {
    auto* source = static_cast<MemorySource*>(gif->UserData);
    const std::size_t take = std::min(static_cast<std::size_t>(length), source->bytes.size() - source->at);
    std::memcpy(into, source->bytes.data() + source->at, take);
    source->at += take;
    return static_cast<int>(take);
}

// The source lives on this stack frame and giflib keeps a pointer to it, so the file has to be
// closed before the function returns.
bool decode_with_giflib(const GifSample& sample) {
    MemorySource source{sample.bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, read_from_memory, &error);
    if (!gif) return false;
    // The image count is tested too, because SavedImages[0] exists only when at least one image
    // was read.
    const bool decoded = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
    if (decoded) benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    // Closing frees the decoded images, so the pixels are used before it; a file that failed to
    // decode is closed here as well.
    DGifCloseFile(gif, &error);
    return decoded;
}

// Every sample as NAME.gif in one folder that stands for drive A:.
struct SampleDrive {
    // The folder is a member and so exists before this body runs. Each stream is closed at the end
    // of its turn, which puts the bytes in the file before a decoder opens it.
    SampleDrive() {
        for (const GifSample& sample : gif_samples()) {
            std::ofstream out(folder / (sample.name + ".gif"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(sample.bytes.data()),
                      static_cast<std::streamsize>(sample.bytes.size()));
        }
    }
    testing::TempFolder folder;
};

// The first call writes the samples; later calls share the same folder, which stays until the
// program ends.
const testing::TempFolder& drive_with_samples() {
    static const SampleDrive drive;
    return drive.folder;
}

// The host path that the peers open; ours finds the same file by its name on drive A:.
std::string sample_path(const GifSample& sample) {
    return (drive_with_samples() / (sample.name + ".gif")).string();
}

bool decode_file_with_giflib(const GifSample& sample) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(sample_path(sample).c_str(), &error);
    if (!gif) return false;
    const bool decoded = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
    if (decoded) benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    DGifCloseFile(gif, &error);
    return decoded;
}

// stbi_load reads the first image of a GIF file.
bool decode_file_with_stb(const GifSample& sample) {
    int width = 0, height = 0, components = 0;
    // The final 0 asks for no conversion: the pixels keep the number of components that the
    // decoder produces.
    stbi_uc* pixels = stbi_load(sample_path(sample).c_str(), &width, &height, &components, 0);
    if (!pixels) return false;
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
    return true;
}

// Unlike stbi_load, this call decodes all the frames of the file. It also allocates an array of
// delays, which has to be freed apart from the pixels.
bool decode_with_stb(const GifSample& sample) {
    int* delays = nullptr;
    int width = 0, height = 0, frames = 0, components = 0;
    stbi_uc* pixels = stbi_load_gif_from_memory(sample.bytes.data(), static_cast<int>(sample.bytes.size()),
                                                &delays, &width, &height, &frames, &components, 0);
    if (!pixels) return false;
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
    stbi_image_free(delays);
    return true;
}

// Together with the sample's name this is the key of a time. Giflib and Stb decode from memory;
// the two File values and Ours read the file.
enum class Decoder { Giflib, GiflibFile, Stb, StbFile, Ours };

// Google Benchmark runs each benchmark a few times while it settles the
// number of iterations; the figures kept are the best of those runs, the
// least disturbed by other work on the machine.
template <typename Key>
void keep_best(std::map<Key, double>& figures, const Key& key, double ns) {
    // emplace leaves an existing figure alone and reports that it did, so the smaller one can be
    // kept: runs of 1200, 900 and 1000 ns leave 900.
    const auto [place, added] = figures.emplace(key, ns);
    if (!added) place->second = std::min(place->second, ns);
}

// Nanoseconds per file.
std::map<std::pair<std::string, Decoder>, double> times_ns;

// Two fixed costs of every paint of ours, and the same work done bare.
constexpr const char* open_read_close = "open, read and close the file";
constexpr const char* background_fill = "fill the background";
// Both maps use the two names above as keys, so that the summary can find the bare time belonging
// to each fixed cost; the names are printed too.
std::map<std::string, double> fixed_costs_ns;
std::map<std::string, double> bare_costs_ns;

// The thread's own processor time: other work on a busy machine does not
// count against any of the decoders.
double thread_cpu_ns() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Meant for after the timing loop, when the iteration count is complete. The lower bound of 1
// avoids a division by zero.
double ns_per_iteration(const benchmark::State& state, double start_ns) {
    return (thread_cpu_ns() - start_ns) /
           static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// The timing loop shared by the five decoders. It records the best time under the sample and
// decoder, which is where the summary and the ratio below find it.
template <typename Decode>
void time_decoding(benchmark::State& state, const GifSample& sample, Decoder decoder, Decode decode) {
    const double start = thread_cpu_ns();
    for (auto _ : state) {
        // A failed decode returns before keep_best, so a run cut short never enters the figures.
        if (!decode(sample)) {
            state.SkipWithError("the file did not decode");
            return;
        }
    }
    const double ns = ns_per_iteration(state, start);
    keep_best(times_ns, std::pair{sample.name, decoder}, ns);
    // The counter is given the pixels of one file; this flag makes the library multiply by the
    // iterations and divide by the time.
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(sample.pixels()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
    // Needs giflib's file time from an earlier benchmark, so the counter is missing when a filter
    // left that one out. A time of 300 ns against 600 ns shows as 0.5.
    if (const auto giflib = times_ns.find({sample.name, Decoder::GiflibFile});
        decoder != Decoder::Giflib && decoder != Decoder::GiflibFile && giflib != times_ns.end())
        state.counters["x_giflib_file_time"] = ns / giflib->second;
}

// This and the next three differ only in the key they record under and the function they time.
void giflib_benchmark(benchmark::State& state, const std::string& name) {
    time_decoding(state, gif_sample(name), Decoder::Giflib, decode_with_giflib);
}

void giflib_file_benchmark(benchmark::State& state, const std::string& name) {
    time_decoding(state, gif_sample(name), Decoder::GiflibFile, decode_file_with_giflib);
}

void stb_benchmark(benchmark::State& state, const std::string& name) {
    time_decoding(state, gif_sample(name), Decoder::Stb, decode_with_stb);
}

void stb_file_benchmark(benchmark::State& state, const std::string& name) {
    time_decoding(state, gif_sample(name), Decoder::StbFile, decode_file_with_stb);
}

// A machine in the 320x200 mode, as the sprite loading finds it.
void ours_benchmark(benchmark::State& state, const std::string& name) {
    // The drive goes into the options before the machine is built from them, and the screen mode
    // is set once the machine exists. All this setup stays outside the timing.
    MachineOptions options;
    options.drive_a = drive_with_samples().path();
    testing::TestMachine test(options);
    set_screen_mode(ScreenMode::Graphics320x200);
    time_decoding(state, gif_sample(name), Decoder::Ours, [](const GifSample& sample) {
        // The reader's failure is seen as an ending of the program, not as a return value: a run
        // that comes back without an ending counts as decoded.
        const auto ending = testing::run_until_end([&] {
            paint_gif_file(sample.name);
            // Closing is part of the timed work, as it is for the peers that read the file, and
            // the next iteration starts with no file left open.
            close_all_files();
        });
        return !ending.has_value();
    });
    benchmark::DoNotOptimize(test.machine.display.picture.data());
}

// The fixed costs apart from the decoding: the file on drive A: (its
// look-up, open, buffered read and close) and the background fill.
void open_read_close_benchmark(benchmark::State& state) {
    MachineOptions options;
    options.drive_a = drive_with_samples().path();
    testing::TestMachine test(options);
    const double start = thread_cpu_ns();
    for (auto _ : state) {
        // The bare peer opens the same Spell1.gif, so the samples must keep a file of that name
        // for the two costs to compare.
        open_binary("A:\\Spell1.gif");
        benchmark::DoNotOptimize(read_bytes(13));
        close_all_files();
    }
    keep_best(fixed_costs_ns, std::string(open_read_close), ns_per_iteration(state, start));
}
BENCHMARK(open_read_close_benchmark)->Name("gif/parts/open_read_close");

void background_fill_benchmark(benchmark::State& state) {
    testing::TestMachine test;
    set_screen_mode(ScreenMode::Graphics320x200);
    const double start = thread_cpu_ns();
    // The corners are inclusive: 320 * 200 = 64,000 pixels, as many as the bare memset clears.
    for (auto _ : state) fill_box(0, 0, 319, 199, 0);
    benchmark::DoNotOptimize(test.machine.display.picture.data());
    keep_best(fixed_costs_ns, std::string(background_fill), ns_per_iteration(state, start));
}
BENCHMARK(background_fill_benchmark)->Name("gif/parts/background_fill");

// The same two parts done bare: what the C library and memset take.
void bare_open_read_close_benchmark(benchmark::State& state) {
    // The path and the buffer are made before the clock starts, so that only the C library's calls
    // are timed.
    const std::string path = (drive_with_samples() / "Spell1.gif").string();
    std::vector<char> buffer(64 * 1024);
    const double start = thread_cpu_ns();
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            state.SkipWithError("cannot open the sample");
            // The return skips keep_best, so no bare cost is recorded for a file that was not
            // read.
            return;
        }
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
        std::fclose(file);
    }
    keep_best(bare_costs_ns, std::string(open_read_close), ns_per_iteration(state, start));
}
BENCHMARK(bare_open_read_close_benchmark)->Name("gif/parts/bare_fopen_fread_fclose");

void bare_fill_benchmark(benchmark::State& state) {
    std::vector<std::uint8_t> screen(320 * 200);
    const double start = thread_cpu_ns();
    for (auto _ : state) {
        std::memset(screen.data(), 0, screen.size());
        benchmark::ClobberMemory();
    }
    keep_best(bare_costs_ns, std::string(background_fill), ns_per_iteration(state, start));
}
BENCHMARK(bare_fill_benchmark)->Name("gif/parts/bare_memset_screen");

// giflib first, so that the others can be set against it.
const bool registered = [] {
    // Runs while the program initialises, before main starts the benchmarks. The order within a
    // sample matters: time_decoding compares with giflib's file time only if that is already
    // recorded.
    for (const std::string& name : gif_sample_names()) {
        benchmark::RegisterBenchmark(("gif/giflib/" + name).c_str(), giflib_benchmark, name);
        benchmark::RegisterBenchmark(("gif/giflib_file/" + name).c_str(), giflib_file_benchmark, name);
        benchmark::RegisterBenchmark(("gif/stb/" + name).c_str(), stb_benchmark, name);
        benchmark::RegisterBenchmark(("gif/stb_file/" + name).c_str(), stb_file_benchmark, name);
        benchmark::RegisterBenchmark(("gif/ours/" + name).c_str(), ours_benchmark, name);
    }
    return true;
}();

// Called after all benchmarks have run. It prints nothing when a filter left out all the decoders.
void write_gif_summary(std::FILE* out) {
    if (times_ns.empty()) return;
    std::fprintf(out,
                 "\nGIF reader: microseconds per file (best run); \"mem\" decodes from memory, \"file\" "
                 "reads the file as ours does;\nratios are times over giflib's reading the same file\n");
    double fixed_ns = 0.0;
    for (const auto& part : fixed_costs_ns) fixed_ns += part.second;
    std::fprintf(out, "%-26s %8s %8s %8s %8s %8s %7s %7s %7s %7s %8s  %s\n", "file", "gl mem", "gl file",
                 "stb mem", "stb file", "ours", "ours/gl", "stb/gl", "ours/gm", "lessfix", "Mpx/s", "target");
    // Both parts are needed: with only one measured, the subtraction would leave some fixed cost
    // in, so the column shows a dash instead.
    const bool fixed_parts_measured = fixed_costs_ns.size() == 2;
    int missed = 0, compared = 0;
    // Starting values that any real ratio replaces; large_worst still at 0 means that no large
    // file was compared.
    double large_best = 1e9, large_worst = 0.0;
    for (const GifSample& sample : gif_samples()) {
        // Zero stands for a time that was not measured.
        const auto time = [&](Decoder decoder) {
            const auto found = times_ns.find({sample.name, decoder});
            return found == times_ns.end() ? 0.0 : found->second;
        };
        const double giflib = time(Decoder::Giflib), giflib_file = time(Decoder::GiflibFile),
                     stb = time(Decoder::Stb), stb_file = time(Decoder::StbFile), ours = time(Decoder::Ours);
        // A file whose benchmarks did not all run is left out.
        if (giflib == 0.0 || giflib_file == 0.0 || stb == 0.0 || stb_file == 0.0 || ours == 0.0) continue;
        // The target is judged against giflib reading the file, as ours does; a ratio equal to the
        // target still meets it.
        const double ratio = ours / giflib_file;
        const double target = sample.sprite ? target_ratio_sprite : target_ratio_large;
        const bool met = ratio <= target;
        ++compared;
        missed += !met;
        if (!sample.sprite) {
            large_best = std::min(large_best, ratio);
            large_worst = std::max(large_worst, ratio);
        }
        char less_fixed[16] = "-";
        // The fixed parts are taken off because giflib from memory does not have them: 100 us less
        // 20 us, over 160 us, gives 0.50.
        if (fixed_parts_measured)
            std::snprintf(less_fixed, sizeof less_fixed, "%.2f", (ours - fixed_ns) / giflib);
        // Times are kept in nanoseconds and printed in microseconds. Pixels per nanosecond times
        // 1000 are megapixels per second: 64,000 pixels in 200,000 ns give 320.
        std::fprintf(out, "%-26s %8.2f %8.2f %8.2f %8.2f %8.2f %7.2f %7.2f %7.2f %7s %8.1f  %.1f %s\n",
                     sample.name.c_str(), giflib / 1e3, giflib_file / 1e3, stb / 1e3, stb_file / 1e3,
                     ours / 1e3, ratio, stb_file / giflib_file, ours / giflib, less_fixed,
                     static_cast<double>(sample.pixels()) / ours * 1e3, target, met ? "met" : "MISSED");
    }
    // Looking up a bare cost that was not measured adds a zero entry, so it prints as 0.00 us.
    for (const auto& [part, ns] : fixed_costs_ns)
        std::fprintf(out, "Part of every paint of ours: %s, %.2f us (done bare: %.2f us)\n", part.c_str(),
                     ns / 1e3, bare_costs_ns[part] / 1e3);
    std::fprintf(out,
                 "(ours/gm: over giflib from memory; lessfix: ours without these parts, over giflib from "
                 "memory)\n");
    // Counts only the files with all five times: 9 compared and 2 missed print as met on 7 of 9.
    std::fprintf(out,
                 "GIF target (ours at most %.1f of giflib's time on the large files, %.1f on the sprite "
                 "files, both reading the file): met on %d of %d files\n",
                 target_ratio_large, target_ratio_sprite, compared - missed, compared);
    // Skipped without large files, as large_best would still be its starting value. A speed of 2.5
    // times giflib's is a time ratio of 1 / 2.5 = 0.40.
    if (large_worst > 0.0)
        std::fprintf(
            out,
            "For comparison: Wuffs publishes about %.1fx giflib's speed, a time ratio of about %.2f; "
            "ours on the large files: %.2f to %.2f\n",
            wuffs_speed_over_giflib, 1.0 / wuffs_speed_over_giflib, large_best, large_worst);
}

// The constant exists for its initialiser, which registers the writer before main runs.
const bool summary_added = add_summary_writer(write_gif_summary);

}  // namespace

}  // namespace vornlisk::bench
