// The whole program headless, as a player goes through it: intro, title,
// tune, menu, New Game, a duel to its end, the game-over screen and the
// farewell. The peer is real time: the figure is virtual seconds covered per
// real second, with and without --audio-out, and the child's peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_summary.h"
#include "support/run_program.h"

namespace vornlisk::bench {

namespace {

namespace fs = std::filesystem;

constexpr double target_speed = 500.0;         // times real time, without --audio-out
constexpr double target_audio_speed = 1000.0;  // with it
// The menu is looked for in pictures this far apart, up to menu_search_ms;
// the player clicks New Game menu_idle_ms after it has appeared.
constexpr std::int64_t menu_probe_step_ms = 250;
constexpr std::int64_t menu_search_ms = 30000;
constexpr std::int64_t menu_idle_ms = 1000;
constexpr std::int64_t round_ms = 100;
// The probe gives up when the duel has not ended after this many rounds.
constexpr int most_rounds = 1200;
constexpr std::int64_t farewell_ms = 3000;
constexpr const char* not_ended_shot = "not_ended.png";

// Script lines with the virtual time they reach.
class ScriptText {
public:
    void line(const std::string& text) { text_ += text + "\n"; }
    void wait(std::int64_t ms) {
        line("wait " + std::to_string(ms));
        ms_ += ms;
    }
    const std::string& text() const { return text_; }
    std::int64_t ms() const { return ms_; }

private:
    std::string text_;
    std::int64_t ms_ = 0;
};

// Up to the first pass of the duel: a click on New Game at click_ms.
ScriptText script_to_duel(std::int64_t click_ms) {
    ScriptText script;
    script.wait(click_ms);
    script.line("mouse 300 90 1");
    script.wait(100);
    script.line("mouse 300 90 0");
    script.wait(1000);
    return script;
}

// One round: both duellists cast at each other, standing still.
void casting_round(ScriptText& script) {
    script.line("key z");
    script.line("key 5");
    script.wait(round_ms);
}

struct ChildRun {
    int exit_status = -1;
    double wall_s = 0;
    double cpu_s = 0;
    double peak_memory_mib = 0;
};

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// Runs a program in the folder with its output to files there; wait4 gives
// the child's own processor time and peak resident memory.
ChildRun run_program_at(const std::string& binary, const std::vector<std::string>& args,
                        const fs::path& folder) {
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string out_path = (folder / "stdout.txt").string(),
                      err_path = (folder / "stderr.txt").string();
    const std::string folder_name = folder.string();

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) fail("fork failed");
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(folder_name.c_str()) != 0)
            _exit(127);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR) fail("wait4 failed");
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    ChildRun run;
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.wall_s = wall.count();
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    run.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peak_memory_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    return run;
}

ChildRun run_vornlisk(const std::vector<std::string>& args, const fs::path& folder) {
    return run_program_at(VORNLISK_BINARY, args, folder);
}

ChildRun run_script(const ScriptText& script, const fs::path& folder,
                    std::vector<std::string> extra_args = {}) {
    std::ofstream(folder / "script.txt", std::ios::binary) << script.text();
    std::vector<std::string> args{"--headless", "--script", "script.txt"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    ChildRun run = run_vornlisk(args, folder);
    if (run.exit_status != 0) {
        std::ifstream err(folder / "stderr.txt");
        std::string message((std::istreambuf_iterator<char>(err)), {});
        fail("vornlisk ended with status " + std::to_string(run.exit_status) + ": " + message);
    }
    return run;
}

// The width in a PNG's header: 320 in the duel, 640 once the game-over
// screen has switched to the 640x350 mode.
int png_width(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return 0;
    return header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
}

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The game is the same on every run, so first runs with pictures find when
// things happen. The menu writes its texts last, after the tune: the picture
// changes for the last time when the menu has started.
std::int64_t menu_start_ms(const testing::TempFolder& folder) {
    ScriptText probe;
    const int shots = static_cast<int>(menu_search_ms / menu_probe_step_ms);
    for (int shot = 0; shot < shots; ++shot) {
        probe.wait(menu_probe_step_ms);
        probe.line("shot menu" + std::to_string(shot) + ".png");
    }
    run_script(probe, folder.path());
    const auto picture = [&](int shot) {
        return file_text(folder / ("menu" + std::to_string(shot) + ".png"));
    };
    int last_change = shots - 1;
    while (last_change > 0 && picture(last_change - 1) == picture(last_change)) --last_change;
    if (last_change >= shots - 2)
        fail("the menu did not settle within " + std::to_string(menu_search_ms) + " ms");
    return (last_change + 1) * menu_probe_step_ms;
}

// The round of casting in which the game-over screen appears: the first
// picture in the 640x350 mode.
int rounds_until_game_over(const testing::TempFolder& folder, std::int64_t click_ms) {
    ScriptText probe = script_to_duel(click_ms);
    for (int round = 0; round < most_rounds; ++round) {
        casting_round(probe);
        probe.line("shot round" + std::to_string(round) + ".png");
    }
    run_script(probe, folder.path());
    for (int round = 0; round < most_rounds; ++round) {
        const fs::path shot = folder / ("round" + std::to_string(round) + ".png");
        if (png_width(shot) == 640) return round + 1;
    }
    fail("the duel did not end within " + std::to_string(most_rounds) + " rounds of casting");
}

// The measured run: casting until the duel is over; Escape clears whatever
// casts reached the replay question, N declines, and a key leaves the
// farewell. The picture after that key is only taken if the program did not
// end there.
struct WholeGame {
    WholeGame()
        : menu_ms(menu_start_ms(folder)),
          duel_rounds(rounds_until_game_over(folder, menu_ms + menu_idle_ms)),
          script(script_to_duel(menu_ms + menu_idle_ms)) {
        for (int round = 0; round < duel_rounds; ++round) casting_round(script);
        script.line("key Escape");
        script.line("type N");
        script.line("key Enter");
        script.wait(farewell_ms);
        script.line("key Space");
        virtual_ms = script.ms();
        script.wait(1000);
        script.line(std::string("shot ") + not_ended_shot);
    }

    testing::TempFolder folder;
    std::int64_t menu_ms;  // when the menu has started
    int duel_rounds;
    ScriptText script;
    std::int64_t virtual_ms = 0;  // up to the key that leaves the farewell
};

const WholeGame& whole_game() {
    static const WholeGame game;
    return game;
}

struct Figures {
    double virtual_s = 0;
    double speed = 0;  // virtual seconds per real second
    double peak_memory_mib = 0;
    double cpu_share = 0;  // the child's processor time over its wall time
};
std::map<std::string, Figures> figures;

void time_whole_runs(benchmark::State& state, const std::string& label, bool audio_out) {
    const WholeGame& game = whole_game();
    const double virtual_s = static_cast<double>(game.virtual_ms) / 1e3;
    std::vector<std::string> extra;
    if (audio_out) extra = {"--audio-out", (game.folder / "game.wav").string()};
    double wall_s = 0, cpu_s = 0, peak_mib = 0;
    for (auto _ : state) {
        const ChildRun run = run_script(game.script, game.folder.path(), extra);
        if (fs::exists(game.folder / not_ended_shot)) {
            state.SkipWithError("the program did not end at the farewell key");
            return;
        }
        state.SetIterationTime(run.wall_s);
        wall_s += run.wall_s;
        cpu_s += run.cpu_s;
        peak_mib = std::max(peak_mib, run.peak_memory_mib);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["virtual_s"] = virtual_s;
    state.counters["x_real_time"] = virtual_s * runs / wall_s;
    state.counters["peak_MiB"] = peak_mib;
    state.counters["duel_rounds"] = game.duel_rounds;
    figures[label] = {virtual_s, virtual_s * runs / wall_s, peak_mib, cpu_s / wall_s};
}

// A probe or a run that fails stops this benchmark with its reason.
void whole_program_benchmark(benchmark::State& state, const std::string& label, bool audio_out) {
    try {
        time_whole_runs(state, label, audio_out);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// The game ends by itself: a few whole runs are enough.
constexpr int program_runs = 10;

BENCHMARK_CAPTURE(whole_program_benchmark, headless, std::string("headless"), false)
    ->Name("program/headless")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(program_runs);
BENCHMARK_CAPTURE(whole_program_benchmark, audio_out, std::string("headless --audio-out"), true)
    ->Name("program/headless_audio_out")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(program_runs);

// Start-up: a run that takes its first screenshot at once and ends, against
// the start and end of a process that does nothing (/bin/true), in the same
// run.
double start_up_ms = 0, bare_process_ms = 0;

void time_start_up(benchmark::State& state, bool bare) {
    try {
        const testing::TempFolder folder;
        ScriptText script;
        script.line("shot first.png");
        script.line("quit");
        std::ofstream(folder / "script.txt", std::ios::binary) << script.text();
        double best_ms = 1e9;
        for (auto _ : state) {
            const ChildRun run = bare ? run_program_at("/bin/true", {}, folder.path())
                                      : run_vornlisk({"--headless", "--script", "script.txt"}, folder.path());
            if (run.exit_status != 0 || (!bare && !fs::exists(folder / "first.png"))) {
                state.SkipWithError("the run failed");
                return;
            }
            state.SetIterationTime(run.wall_s);
            best_ms = std::min(best_ms, run.wall_s * 1e3);
        }
        (bare ? bare_process_ms : start_up_ms) = best_ms;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

BENCHMARK_CAPTURE(time_start_up, bare_process, true)
    ->Name("program/start/bare_process")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(time_start_up, first_shot, false)
    ->Name("program/start/first_headless_shot")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

void write_program_summary(std::FILE* out) {
    if (start_up_ms > 0)
        std::fprintf(
            out,
            "\nStart to the first headless screenshot and exit: %.1f ms (best of 30); a process that "
            "does nothing: %.1f ms\n",
            start_up_ms, bare_process_ms);
    if (figures.empty()) return;
    const WholeGame& game = whole_game();
    std::fprintf(
        out, "\nWhole program: intro, title and tune (%.2f s), the menu (%.2f s), New Game, a duel of %d\n",
        static_cast<double>(game.menu_ms) / 1e3, static_cast<double>(menu_idle_ms) / 1e3, game.duel_rounds);
    std::fprintf(out, "rounds of casting (%.1f s), game over and farewell: virtual seconds per real second\n",
                 static_cast<double>(game.duel_rounds * round_ms) / 1e3);
    for (const auto& [label, f] : figures) {
        std::fprintf(out, "%-22s %.1f virtual s at %.0fx real time, peak memory %.1f MiB, processor %.0f%%",
                     label.c_str(), f.virtual_s, f.speed, f.peak_memory_mib, 100 * f.cpu_share);
        const double target = label == "headless" ? target_speed : target_audio_speed;
        if (f.speed >= target)
            std::fprintf(out, "; target %.0fx met", target);
        else
            std::fprintf(out, "; target %.0fx MISSED by a factor of %.2f", target, target / f.speed);
        std::fprintf(out, "\n");
    }
}

const bool summary_added = add_summary_writer(write_program_summary);

}  // namespace

}  // namespace vornlisk::bench
