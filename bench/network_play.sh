#!/usr/bin/env bash
# Network play between two network namespaces made here (run as root): the
# host in one, the joiner in the other, joined through a third that holds
# the link: a VDE hub and wirefilter for delay and jitter, nftables in the
# two ends for loss. Only these namespaces' own addresses are used. Each
# measure is taken in direct play (ENet, UDP) and, where it says so, through
# a room of vornlisk-server (WebSocket over TCP), which runs in the link's
# namespace on the host's side of the delay: the end-to-end path has the
# same delay and loss either way.
#  - the input delay chosen at connection against the round trip measured,
#    for several one-way delays; direct and through the server, the delay
#    each settles on after 10 s of a duel at 0, 25 and 50 ms;
#  - the pace through the server at 50 ms +- 10 ms, headless (a game in a
#    room follows the wall clock);
#  - a whole game at 2% and 5% loss, direct and through the server;
#  - the game's pace (virtual seconds per wall second) in two windows under
#    Xvfb at 50 ms one-way delay with 10 ms jitter, the delay left to follow
#    the round trip;
#  - a whole game (intro, menu, a duel of constant casting to its end, the
#    farewell) headless with 5% of the packets lost each way: in step to
#    its end;
#  - the bandwidth of a duel of constant casting (both cast every 100 ms) in
#    two windows, at the interface (Ethernet frames, both ways).
#   bash bench/network_play.sh [VORNLISK_BINARY [VORNLISK_SERVER_BINARY]]
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$(realpath "${1:-$repo/build/vornlisk}")"
server_binary="$(realpath "${2:-$(dirname "$binary")/vornlisk-server}")"
for tool in ip vde_switch wirefilter nft Xvfb; do
    command -v "$tool" >/dev/null || { echo "network_play: $tool is missing (vde2, nftables, xvfb)" >&2; exit 1; }
done
((EUID == 0)) || { echo "network_play: making network namespaces needs root" >&2; exit 1; }

tag="vornlisk-net-$$"
host_ns="$tag-host" joiner_ns="$tag-joiner" link_ns="$tag-link"
host_address=10.18.0.1 joiner_address=10.18.0.2 server_address=10.18.0.3
work="$(mktemp -d)"
xvfb_pid=""

# Ends what runs in our namespaces (by their process ids) and removes them.
take_down() {
    for ns in "$host_ns" "$joiner_ns" "$link_ns"; do
        if ip netns list | grep -q "^$ns\b"; then
            for pid in $(ip netns pids "$ns"); do kill -9 "$pid" 2>/dev/null || true; done
            ip netns del "$ns"
        fi
    done
}
cleanup() {
    take_down
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

in_ns() {
    local ns="$1"
    shift
    ip netns exec "$ns" "$@"
}

# link ONE_WAY_MS JITTER_MS LOSS_PERCENT: the two ends joined anew.
link() {
    local delay="$1" jitter="$2" loss="$3"
    take_down
    ip netns add "$host_ns"
    ip netns add "$joiner_ns"
    ip netns add "$link_ns"
    ip link add vh type veth peer name vh-link
    ip link set vh netns "$host_ns"
    ip link set vh-link netns "$link_ns"
    ip link add vj type veth peer name vj-link
    ip link set vj netns "$joiner_ns"
    ip link set vj-link netns "$link_ns"
    in_ns "$host_ns" ip addr add "$host_address/24" dev vh
    in_ns "$joiner_ns" ip addr add "$joiner_address/24" dev vj
    for pair in "$host_ns vh" "$joiner_ns vj"; do
        read -r ns dev <<<"$pair"
        in_ns "$ns" ip link set lo up
        in_ns "$ns" ip link set "$dev" up
    done
    in_ns "$link_ns" ip link set lo up
    for side in h j; do
        in_ns "$link_ns" ip tuntap add dev "tap$side" mode tap
        in_ns "$link_ns" ip link add "br$side" type bridge
        in_ns "$link_ns" ip link set "v$side-link" master "br$side"
        in_ns "$link_ns" ip link set "tap$side" master "br$side"
        for dev in "v$side-link" "tap$side" "br$side"; do in_ns "$link_ns" ip link set "$dev" up; done
    done
    # The room server's address, on the host's side of the delay.
    in_ns "$link_ns" ip addr add "$server_address/24" dev brh
    local sock="$work/switch-$delay-$jitter-$loss"
    in_ns "$link_ns" vde_switch --daemon --hub --tap taph --sock "$sock" </dev/null >"$work/vde.log" 2>&1
    for _ in $(seq 50); do [[ -e "$sock/ctl" ]] && break; sleep 0.1; done
    in_ns "$link_ns" setsid -f sh -c "sleep infinity | wirefilter -v $sock:tap://tapj -d $delay+$jitter" \
        </dev/null >"$work/wirefilter.log" 2>&1
    if ((loss > 0)); then
        for ns in "$host_ns" "$joiner_ns"; do
            in_ns "$ns" nft add table inet loss
            # Dropped as they arrive: a packet dropped on its way out fails the
            # sender's send instead of being lost.
            in_ns "$ns" nft add chain inet loss in '{ type filter hook input priority 0; }'
            in_ns "$ns" nft add rule inet loss in meta l4proto '{ udp, tcp }' numgen random mod 100 "<" "$loss" \
                drop
        done
    fi
    # The hub, the wirefilter and its idle feeder run in the link's namespace.
    for _ in $(seq 50); do
        (($(ip netns pids "$link_ns" | wc -l) >= 3)) && return 0
        sleep 0.1
    done
    echo "network_play: the link did not start: $(cat "$work/vde.log" "$work/wirefilter.log")" >&2
    exit 1
}

# The room server in the link's namespace (started anew after each link).
start_room_server() {
    in_ns "$link_ns" "$server_binary" --listen "$server_address:8027" >"$work/server.log" 2>&1 &
    for _ in $(seq 200); do
        grep -q 'listening on' "$work/server.log" && return 0
        sleep 0.05
    done
    echo "network_play: the room server did not start: $(cat "$work/server.log")" >&2
    exit 1
}

# play MODE NAME HOST_SCRIPT JOINER_SCRIPT [options for both]: a headless
# game between the namespaces, direct (MODE direct) or through a room of the
# server (MODE room); waits for both.
play() {
    local mode="$1" name="$2" host_script="$3" joiner_script="$4"
    shift 4
    mkdir -p "$work/$name/host" "$work/$name/joiner"
    local host_where=(--host "$host_address:0") joiner_where waiting='waiting for the other player on port'
    if [[ $mode == room ]]; then
        start_room_server
        host_where=(--room "$server_address/$name") joiner_where=(--room "$server_address/$name")
        waiting='waiting in the room'
    fi
    (cd "$work/$name/host" && exec ip netns exec "$host_ns" "$binary" --headless --script "$host_script" \
        "${host_where[@]}" "$@" >out 2>err) &
    local host_pid=$!
    for _ in $(seq 200); do
        grep -q "$waiting" "$work/$name/host/out" 2>/dev/null && break
        sleep 0.05
    done
    if [[ $mode == direct ]]; then
        local port
        port=$(sed -nE 's/.*waiting for the other player on port ([0-9]+).*/\1/p' "$work/$name/host/out")
        joiner_where=(--join "$host_address:$port")
    fi
    (cd "$work/$name/joiner" && exec ip netns exec "$joiner_ns" "$binary" --headless --script "$joiner_script" \
        "${joiner_where[@]}" >out 2>err) &
    local joiner_pid=$!
    play_status=0
    wait "$joiner_pid" || play_status=$?
    wait "$host_pid" || play_status=$((play_status + $?))
}

printf 'wait 2000\n' >"$work/short.txt"

echo "Input delay at connection against the round trip measured then (one-way delay +- jitter):"
printf '  %-22s %-14s %s\n' "one way" "round trip" "input delay"
for setting in "0 0" "10 0" "25 0" "50 0" "50 10" "100 0" "100 20"; do
    read -r delay jitter <<<"$setting"
    link "$delay" "$jitter" 0
    play direct "delay-$delay-$jitter" "$work/short.txt" "$work/short.txt"
    line=$(grep 'joined' "$work/delay-$delay-$jitter/host/out" || true)
    round_trip=$(sed -nE 's/.*round trip ([0-9]+) ms.*/\1/p' <<<"$line")
    input_delay=$(sed -nE 's/.*input delay ([0-9]+) ms.*/\1/p' <<<"$line")
    printf '  %-22s %-14s %s\n' "$delay ms +- $jitter ms" "$round_trip ms" "$input_delay ms"
done

# The CI's whole game: KALDREN's keys on the host, BRYX's on the joiner.
casts=400
{
    echo "wait 14000"; echo "shot menu.png"
    echo "mouse 300 90 1"; echo "wait 20"; echo "mouse 300 90 0"; echo "wait 20"
    echo "shot cast_start.png"
    for ((i = 0; i < casts; ++i)); do echo "key z"; echo "wait 100"; done
    echo "shot cast_end.png"
    echo "wait 3000"; echo "shot game_over.png"
    echo "key Escape"; echo "key Enter"; echo "wait 14000"
    echo "mouse 300 150 1"; echo "wait 20"; echo "mouse 300 150 0"; echo "wait 3000"
    echo "shot farewell.png"; echo "key Space"; echo "wait 3000"
} >"$work/kaldren.txt"
{
    echo "wait 14000"; echo "shot menu.png"; echo "wait 40"
    echo "shot cast_start.png"
    for ((i = 0; i < casts; ++i)); do echo "key 5"; echo "wait 100"; done
    echo "shot cast_end.png"
    echo "wait 3000"; echo "shot game_over.png"; echo "wait 17020"
    echo "shot farewell.png"; echo "wait 3000"
} >"$work/bryx.txt"

echo
link 0 0 5
start_s=$(date +%s.%N)
play direct loss "$work/kaldren.txt" "$work/bryx.txt" --input-delay 20
end_s=$(date +%s.%N)
same=0
for shot in menu cast_end game_over farewell; do
    cmp -s "$work/loss/host/$shot.png" "$work/loss/joiner/$shot.png" && same=$((same + 1))
done
echo "5% of packets lost each way, a whole game headless (77 virtual s): exit status sum $play_status," \
    "$same of 4 shots the same on both sides, $(printf '%.1f' "$(echo "$end_s - $start_s" | bc)") s"

# settled_delay FOLDER LAST_KEY_MS: the input delay the host's last key took
# effect with: its time in the host's recording less its time in the script.
settled_delay() {
    awk -v scripted="$2" '$1 == "wait" { t += $2 } $1 == "key" { last = t } END { print last - scripted }' \
        "$1/host/session.txt"
}

echo
echo "Direct (ENet) and through the room server (WebSocket over TCP), side by side:"
# 10 s of KALDREN casting every 100 ms from the duel's start; the joiner waits.
{
    echo "wait 14000"
    echo "mouse 300 90 1"; echo "wait 20"; echo "mouse 300 90 0"; echo "wait 20"
    for ((i = 0; i < 100; ++i)); do echo "key z"; echo "wait 100"; done
    echo "wait 500"
} >"$work/settle_host.txt"
last_key_ms=$((14000 + 20 + 20 + 99 * 100))
printf 'wait %d\n' $((14000 + 20 + 20 + 100 * 100 + 500)) >"$work/settle_joiner.txt"
printf '  %-10s %-34s %s\n' "one way" "direct: round trip, delay, settled" "room: round trip, delay, settled"
for delay in 0 25 50; do
    row=""
    for mode in direct room; do
        link "$delay" 0 0
        play "$mode" "settle-$mode-$delay" "$work/settle_host.txt" "$work/settle_joiner.txt" --record session.txt
        line=$(grep 'joined' "$work/settle-$mode-$delay/host/out" || true)
        round_trip=$(sed -nE 's/.*round trip ([0-9]+) ms.*/\1/p' <<<"$line")
        input_delay=$(sed -nE 's/.*input delay ([0-9]+) ms.*/\1/p' <<<"$line")
        settled=$(settled_delay "$work/settle-$mode-$delay" "$last_key_ms")
        row+=$(printf '%-34s ' "$round_trip ms, $input_delay ms, $settled ms (status $play_status)")
    done
    printf '  %-10s %s\n' "$delay ms" "$row"
done

echo
printf 'wait 5000\nshot pace_from.png\nwait 30000\nshot pace_to.png\nwait 500\n' >"$work/pace.txt"
link 50 10 0
play room pace-room "$work/pace.txt" "$work/pace.txt"
for side in host joiner; do
    from="$work/pace-room/$side/pace_from.png" to="$work/pace-room/$side/pace_to.png"
    if [[ -f "$from" && -f "$to" ]]; then
        echo "pace through the server at 50 ms +- 10 ms one way, $side headless:" \
            "$(echo "scale=4; 30 / ($(stat -c %.9Y "$to") - $(stat -c %.9Y "$from"))" | bc) virtual s per wall s" \
            "over 30 virtual s; $(grep 'joined' "$work/pace-room/$side/out")"
    else
        echo "pace through the server, $side: no shots ($(cat "$work/pace-room/$side/err"))"
    fi
done

echo
for loss in 2 5; do
    for mode in direct room; do
        link 0 0 "$loss"
        start_s=$(date +%s.%N)
        play "$mode" "loss-$mode-$loss" "$work/kaldren.txt" "$work/bryx.txt"
        end_s=$(date +%s.%N)
        same=0
        for shot in menu cast_end game_over farewell; do
            cmp -s "$work/loss-$mode-$loss/host/$shot.png" "$work/loss-$mode-$loss/joiner/$shot.png" &&
                same=$((same + 1))
        done
        echo "$loss% lost each way, a whole game headless (77 virtual s), $mode: exit status sum $play_status," \
            "$same of 4 shots the same, $(printf '%.1f' "$(echo "$end_s - $start_s" | bc)") s wall" \
            "($(grep -h 'joined' "$work/loss-$mode-$loss/host/out" | sed 's/^vornlisk: //'))"
    done
done

# Windows: one display for both, reached through its socket in /tmp.
Xvfb -displayfd 5 -screen 0 1600x1200x24 -nolisten tcp -noreset 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")" SDL_AUDIODRIVER=dummy

# windows NAME HOST_SCRIPT JOINER_SCRIPT: both sides in a window; sets
# window_host_pid and window_joiner_pid.
windows() {
    local name="$1"
    mkdir -p "$work/$name/host" "$work/$name/joiner"
    (cd "$work/$name/host" && exec ip netns exec "$host_ns" "$binary" --script "$2" --scale 1 \
        --host "$host_address:0" >out 2>err) &
    window_host_pid=$!
    local port=""
    for _ in $(seq 200); do
        port=$(sed -nE 's/.*waiting for the other player on port ([0-9]+).*/\1/p' "$work/$name/host/out")
        [[ -n "$port" ]] && break
        sleep 0.05
    done
    (cd "$work/$name/joiner" && exec ip netns exec "$joiner_ns" "$binary" --script "$3" --scale 1 \
        --join "$host_address:$port" >out 2>err) &
    window_joiner_pid=$!
}

mtime() { stat -c %.9Y "$1"; }

echo
printf 'wait 5000\nshot pace_from.png\nwait 30000\nshot pace_to.png\nwait 500\n' >"$work/pace.txt"
link 50 10 0
windows pace "$work/pace.txt" "$work/pace.txt"
wait "$window_joiner_pid" || true
wait "$window_host_pid" || true
for side in host joiner; do
    from="$work/pace/$side/pace_from.png" to="$work/pace/$side/pace_to.png"
    if [[ -f "$from" && -f "$to" ]]; then
        echo "pace at 50 ms +- 10 ms one way, $side window: $(echo "scale=4; 30 / ($(mtime "$to") - $(mtime "$from"))" | bc)" \
            "virtual s per wall s over 30 virtual s; $(grep 'joined' "$work/pace/$side/out")"
    else
        echo "pace at 50 ms +- 10 ms one way, $side window: no shots ($(cat "$work/pace/$side/err"))"
    fi
done

echo
link 0 0 0
windows bandwidth "$work/kaldren.txt" "$work/bryx.txt"
counters() { in_ns "$host_ns" cat /sys/class/net/vh/statistics/tx_bytes /sys/class/net/vh/statistics/rx_bytes | paste -sd' '; }
for _ in $(seq 600); do [[ -f "$work/bandwidth/host/cast_start.png" ]] && break; sleep 0.05; done
read -r tx_from rx_from <<<"$(counters)"
from_s=$(date +%s.%N)
for _ in $(seq 1200); do [[ -f "$work/bandwidth/host/cast_end.png" ]] && break; sleep 0.05; done
read -r tx_to rx_to <<<"$(counters)"
to_s=$(date +%s.%N)
wait "$window_joiner_pid" || true
wait "$window_host_pid" || true
seconds=$(echo "$to_s - $from_s" | bc)
echo "bandwidth of 40 s of constant casting in the windows (both cast every 100 ms, over ${seconds} s):" \
    "host sends $(echo "($tx_to - $tx_from) / $seconds" | bc) bytes/s, receives $(echo "($rx_to - $rx_from) / $seconds" | bc) bytes/s"
