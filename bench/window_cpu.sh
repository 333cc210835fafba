#!/usr/bin/env bash
# Processor use and wake-ups of the window at --speed 100 under Xvfb, over 10
# seconds idle in the menu and 10 seconds of a duel, against the processor
# time the same stretches of virtual time take headless, and beside two SDL
# windows of the benchmark's own that show a picture and do nothing else over
# the same seconds: one that wakes every millisecond to read its events, one
# that sleeps in SDL_WaitEvent (window_peer poll, window_peer wait).
#   window_cpu.sh VORNLISK_BINARY [WINDOW_PEER_BINARY]
set -euo pipefail

binary="$(realpath "$1")"
peer_binary="${2:+$(realpath "$2")}"
# The measurement runs on a display of its own, which xvfb-run starts and ends.
if [[ -z "${VORNLISK_WINDOW_CPU_DISPLAY:-}" ]]; then
    if ! command -v xvfb-run >/dev/null; then
        echo "window: skipped, xvfb-run is missing (bash scripts/setup.sh installs it)"
        exit 0
    fi
    VORNLISK_WINDOW_CPU_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp -noreset" \
        bash "${BASH_SOURCE[0]}" "$binary" $peer_binary
fi

source "$(dirname "${BASH_SOURCE[0]}")/game_folder.sh"

# The menu has started after 14 s; it is measured from 15 s to 25 s. New Game
# at 26 s; the duel is measured from 28.5 s to 38.5 s while KALDREN casts and
# BRYX takes his hit points back with "-", so that it never ends.
menu_from_ms=15000 duel_from_ms=28500 span_ms=10000
duel_script() {
    printf 'wait 26000\nmouse 300 90 1\nwait 100\nmouse 300 90 0\nwait 1000\nshot duel.png\n'
    for _ in $(seq 130); do printf 'key z\nkey -\nwait 100\n'; done
}
duel_script >"$work/duel.txt"

ticks_per_second="$(getconf CLK_TCK)"
# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Context switches of all the threads of a process: each is a wake-up.
wake_ups() { cat "/proc/$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n + 0 }'; }
elapsed_ms() { echo $(( ($(date +%s%N) - start_ns) / 1000000 )); }
sleep_until_ms() {
    local left=$(( $1 - $(elapsed_ms) ))
    (( left > 0 )) && sleep "$(awk -v ms="$left" 'BEGIN { print ms / 1000 }')"
    return 0
}
percent() { awk -v t="$1" -v hz="$ticks_per_second" -v ms="$span_ms" 'BEGIN { printf "%.2f", 100 * t / hz / (ms / 1000) }'; }
per_second() { awk -v n="$1" -v ms="$span_ms" 'BEGIN { printf "%.0f", n / (ms / 1000) }'; }

export SDL_AUDIODRIVER=dummy

start_ns="$(date +%s%N)"
(cd "$work" && exec "$binary" --speed 100 --mute --script duel.txt >out.txt 2>err.txt) &
game_pid=$!
peer_pids=()
if [[ -n "$peer_binary" ]]; then
    for way in poll wait; do
        "$peer_binary" "$way" &
        peer_pids+=($!)
    done
    trap 'kill "${peer_pids[@]}" 2>/dev/null; cleanup' EXIT
fi
# The X server draws what the window shows: its share is counted apart.
server_pid=""
for pid in $(pgrep -x Xvfb || true); do
    if tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -- "^Xvfb ${DISPLAY} "; then server_pid="$pid"; fi
done
# The game's share, the server's after a slash, then the game's wake-ups a
# second and those of the two peers (share and wake-ups) over the same span.
measure_window() {
    sleep_until_ms "$1"
    local before after server_before=0 server_after=0 wakes_before wakes_after pid
    local -A peer_cpu peer_wakes
    before="$(cpu_ticks "$game_pid")"
    wakes_before="$(wake_ups "$game_pid")"
    [[ -n "$server_pid" ]] && server_before="$(cpu_ticks "$server_pid")"
    for pid in "${peer_pids[@]}"; do
        peer_cpu[$pid]="$(cpu_ticks "$pid")"
        peer_wakes[$pid]="$(wake_ups "$pid")"
    done
    sleep_until_ms $(( $1 + span_ms ))
    after="$(cpu_ticks "$game_pid")"
    wakes_after="$(wake_ups "$game_pid")"
    [[ -n "$server_pid" ]] && server_after="$(cpu_ticks "$server_pid")"
    local peers=""
    for pid in "${peer_pids[@]}"; do
        peers+=" $(percent $(( $(cpu_ticks "$pid") - peer_cpu[$pid] )))"
        peers+=" $(per_second $(( $(wake_ups "$pid") - peer_wakes[$pid] )))"
    done
    echo "$(percent $(( after - before )))/$(percent $(( server_after - server_before )))" \
        "$(per_second $(( wakes_after - wakes_before )))$peers"
}
menu_window="$(measure_window "$menu_from_ms")"
duel_window="$(measure_window "$duel_from_ms")"
kill "$game_pid" "${peer_pids[@]}" 2>/dev/null || true
wait "$game_pid" "${peer_pids[@]}" 2>/dev/null || true
game_pid=""
# The picture at 27.1 s must be the duel's 320x200 screen.
png_width() { od -An -j16 -N4 -tu1 "$1" 2>/dev/null | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
if [[ "$(png_width "$work/duel.png")" != 320 ]]; then
    echo "window: the duel did not start in the window; $(cat "$work/err.txt")" >&2
    exit 1
fi

# Headless: the processor time of a run up to the end of a stretch less that
# of a run up to its start, for the same 10 s of virtual time.
cpu_seconds_until() {
    duel_script | awk -v end="$1" '
        /^wait / { if (t + $2 >= end) { print "wait " end - t; exit } t += $2 }
        { print }' >"$work/headless.txt"
    printf 'quit\n' >>"$work/headless.txt"
    # The least of five runs: the stretch takes only milliseconds headless.
    local TIMEFORMAT='%3U %3S'
    for _ in 1 2 3 4 5; do
        { time (cd "$work" && "$binary" --headless --script headless.txt >/dev/null 2>&1); } 2>&1
    done | awk '{ t = $1 + $2; if (NR == 1 || t < least) least = t } END { print least }'
}
headless_percent() {
    local before after
    before="$(cpu_seconds_until "$1")"
    after="$(cpu_seconds_until $(( $1 + span_ms )))"
    # Processor times come to the millisecond: 0.1% of 10 s is the least that shows.
    awk -v a="$after" -v b="$before" -v ms="$span_ms" 'BEGIN {
        p = 100 * (a - b) / (ms / 1000)
        if (p < 0.1) printf "under 0.1"; else printf "%.2f", p
    }'
}
menu_headless="$(headless_percent "$menu_from_ms")"
duel_headless="$(headless_percent "$duel_from_ms")"

# One line of a stretch: the game, then the peers when they ran.
report() {
    local name="$1" shares wakes poll_share poll_wakes wait_share wait_wakes
    read -r shares wakes poll_share poll_wakes wait_share wait_wakes <<<"$2"
    echo "$name ${shares%/*}% of one core, $wakes wake-ups/s (the X server ${shares#*/}%); the same 10 virtual s headless: $3%"
    if [[ -n "$poll_share" ]]; then
        echo "    peers over the same seconds: polling every ms ${poll_share}%, $poll_wakes wake-ups/s;" \
            "SDL_WaitEvent ${wait_share}%, $wait_wakes wake-ups/s"
    fi
}
echo "window at --speed 100 under Xvfb, over $((span_ms / 1000)) s (targets: idle at most 1% and 100 wake-ups/s, at most 2% in the duel):"
report "window menu idle:" "$menu_window" "$menu_headless"
report "window duel:     " "$duel_window" "$duel_headless"
