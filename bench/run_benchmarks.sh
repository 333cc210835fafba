#!/usr/bin/env bash
# Builds the benchmarks and runs all of them: every figure of
# docs/performance.md, and the machine they were measured on.
#   bash bench/run_benchmarks.sh [BUILD_FOLDER] [Google Benchmark options]
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$repo/build-bench}"
(($# > 0)) && shift

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNLISK_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target vornlisk vornlisk_bench window_peer room_server_bench >/dev/null
# Built where the X11 and XTest headers are found.
cmake --build "$build" -j "$(nproc)" --target key_to_picture >/dev/null 2>&1 || true

echo "Machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
output="$(mktemp)"
trap 'rm -f "$output"' EXIT
"$build/bench/vornlisk_bench" "$@" | tee "$output"
# The duel alone: its passes per second against the 4000 a second of the game
# at --speed 100.
# With --benchmark_repetitions the best repetition counts, not the aggregates.
awk '/^duel_passes_with_spells_in_flight / {
        for (i = 1; i <= NF; ++i) if ($i ~ /^items_per_second=/) {
            rate = substr($i, 18); scale = 1
            if (rate ~ /k\/s$/) scale = 1e3; else if (rate ~ /M\/s$/) scale = 1e6; else if (rate ~ /G\/s$/) scale = 1e9
            if (rate * scale > best) best = rate * scale
        }
    }
    END {
        if (best > 0)
            printf "\nDuel alone: %.2f million passes per second, %.0fx real time (4000 passes a second at --speed 100)\n",
                   best / 1e6, best / 4000
    }' "$output"
echo
bash "$repo/bench/window_cpu.sh" "$build/vornlisk" "$build/bench/window_peer"
echo
bash "$repo/bench/window_fast_forward.sh" "$build/vornlisk"
echo
if [[ -x "$build/bench/key_to_picture" ]]; then
    bash "$repo/bench/key_to_picture.sh" "$build/vornlisk" "$build/bench/key_to_picture"
else
    echo "key to picture: skipped, key_to_picture was not built (libx11-dev and libxtst-dev)"
fi
echo
# The room server: R rooms for 60 s each (about ten minutes in all), then
# idle members up to the descriptors this machine allows.
"$build/bench/room_server_bench" "$build/bin/vornlisk-server" --threads 8
