#!/usr/bin/env bash
# Network play through the real binary on this machine's loopback: two
# headless processes, host and joiner, each with its own script.
#  - A whole game (intro, menu, a duel to its end, the play-again question,
#    the menu again and the farewell): both take the same screenshots, both
#    record the same script, and one headless run of that recording takes
#    them again.
#  - A third machine that tries to join gets no game and leaves the session
#    alone; a killed joiner ends the host with status 1 (the time it took
#    is printed, not checked).
#  - Ctrl+C, kill and SIGHUP: a waiting side gives up with one line and
#    status 0; a playing side ends with status 0 and says goodbye, so the
#    other side's "the other player left" needs no 5 s of silence.
#  - Other drive A: files on the joiner: it says so and exits 2; the host
#    says so and waits on for a joiner with the same files.
#   network_play_test.sh VORNLISK_BINARY
set -euo pipefail

binary="$(realpath "$1")"
drive="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/drive_a"
source "$(dirname "${BASH_SOURCE[0]}")/net_test_support.sh"

# start_host FOLDER SCRIPT [options]: a host in the background on a free
# port; sets host_pid and port.
start_host() {
    local name="$1" folder="$work/$1" script="$2"
    shift 2
    mkdir -p "$folder"
    (cd "$folder" && exec "$binary" --headless --script "$script" --host 127.0.0.1:0 "$@" >out 2>err) &
    host_pid=$!
    pids+=("$host_pid")
    port=$(wait_for_port "$folder/out" 'waiting for the other player on port')
    [[ -n "$port" ]] || fail "the host in $name did not say its port"
}

# start_joiner FOLDER SCRIPT [options]: sets joiner_pid.
start_joiner() {
    local folder="$work/$1" script="$2"
    shift 2
    mkdir -p "$folder"
    (cd "$folder" && exec "$binary" --headless --script "$script" --join "127.0.0.1:$port" "$@" >out 2>err) &
    joiner_pid=$!
    pids+=("$joiner_pid")
}

# The two sides' scripts: KALDREN's keys on the host, which also works the
# menu, BRYX's on the joiner, with shots at the same virtual times.
write_game_script "$work/kaldren.txt" host
write_game_script "$work/bryx.txt" joiner

start_host host "$work/kaldren.txt" --input-delay 10 --record session.txt
start_joiner joiner "$work/bryx.txt" --record session.txt
status_of "$joiner_pid"
joiner_status=$status
status_of "$host_pid"
host_status=$status
[[ "$host_status" == 0 && "$joiner_status" == 0 ]] ||
    fail "a whole game ended with status $host_status on the host and $joiner_status on the joiner"
check_whole_game host joiner

# A session in the menu for longer than any test runs.
printf 'wait 86400000\nwait 86400000\n' >"$work/long.txt"
start_host long_host "$work/long.txt"
start_joiner long_joiner "$work/long.txt"
long_joiner_pid="$joiner_pid"
wait_for_line "$work/long_host/out" 'joined' || fail "the joiner of the long session did not get in"
start_joiner third "$work/long.txt"
status_of "$joiner_pid"
third_status=$status
[[ "$third_status" == 1 ]] || fail "a third machine ended with status $third_status, not 1"
grep -q 'no game at' "$work/third/err" || fail "a third machine did not say it found no game"
kill -0 "$host_pid" 2>/dev/null || fail "the host ended when a third machine knocked"
[[ ! -s "$work/long_host/err" && ! -s "$work/long_joiner/err" ]] || fail "a third machine disturbed the session"
echo "a third machine got no game; the session went on"

kill -9 "$long_joiner_pid"
killed_at=$(date +%s%N)
status_of "$host_pid"
host_status=$status
ended_at=$(date +%s%N)
[[ "$host_status" == 1 ]] || fail "the host ended with status $host_status after its joiner was killed, not 1"
grep -q 'the other player left' "$work/long_host/err" || fail "the host did not say the other player left"
echo "killed joiner: the host ended with status 1 after $(((ended_at - killed_at) / 1000000)) ms"

# A side that waits gives up at a stop signal: one line, status 0.
for signal in TERM INT HUP; do
    start_host "wait_$signal" "$work/long.txt"
    kill -s "$signal" "$host_pid"
    status_of "$host_pid"
    [[ "$status" == 0 ]] || fail "a waiting host ended with status $status at SIG$signal, not 0"
    [[ $(grep -c . "$work/wait_$signal/out") == 2 && ! -s "$work/wait_$signal/err" ]] &&
        grep -q '^vornlisk: stopped waiting for the other player$' "$work/wait_$signal/out" ||
        fail "a waiting host did not end with one line at SIG$signal"
done
# Nothing answers on the port the last host gave up: the joiner waits its
# 5 s unless stopped.
start_joiner wait_joiner "$work/long.txt"
sleep 0.5
kill -INT "$joiner_pid"
status_of "$joiner_pid"
[[ "$status" == 0 ]] || fail "a joiner waiting for an answer ended with status $status at SIGINT, not 0"
grep -q '^vornlisk: stopped waiting for the other player$' "$work/wait_joiner/out" &&
    [[ ! -s "$work/wait_joiner/err" ]] || fail "a waiting joiner did not stop at once at SIGINT"
echo "a waiting host or joiner gives up at SIGTERM, SIGINT and SIGHUP with status 0"

# A side that is stopped in the game says goodbye: the other side learns it
# from that, not from 5 s of silence.
for signal in TERM HUP; do
    start_host "stop_host_$signal" "$work/long.txt"
    start_joiner "stop_joiner_$signal" "$work/long.txt"
    wait_for_line "$work/stop_host_$signal/out" 'joined' 400 ||
        fail "the joiner of the session stopped by SIG$signal did not get in within 20 s"
    sleep 0.5
    kill -s "$signal" "$joiner_pid"
    status_of "$joiner_pid"
    [[ "$status" == 0 ]] || fail "a joiner in the game ended with status $status at SIG$signal, not 0"
    status_of "$host_pid"
    [[ "$status" == 1 ]] || fail "the host ended with status $status when its joiner was stopped, not 1"
    [[ "$(cat "$work/stop_host_$signal/err")" == "vornlisk: the other player left" ]] ||
        fail "the host of a joiner stopped by SIG$signal said: $(cat "$work/stop_host_$signal/err")"
done
echo "a side stopped by SIGTERM or SIGHUP ends with status 0 and the other side hears it leave"

# Without network play, SIGHUP (the terminal closed) ends a headless run as
# a quit does.
mkdir -p "$work/hangup"
"$binary" --headless --script "$work/long.txt" >"$work/hangup/out" 2>"$work/hangup/err" &
hangup_pid=$!
pids+=("$hangup_pid")
sleep 0.3
kill -HUP "$hangup_pid"
status_of "$hangup_pid"
[[ "$status" == 0 && ! -s "$work/hangup/err" ]] || fail "SIGHUP ended a headless run with status $status"
echo "SIGHUP ends a headless run with status 0"

# Other drive A: files on the joiner: one byte of one sprite changed. The
# joiner says so and exits 2; the host says so in one line and waits on,
# and then plays with a joiner of the same files.
make_other_drive
printf 'wait 1000\n' >"$work/short.txt"
start_host drive_host "$work/short.txt"
start_joiner drive_joiner "$work/long.txt" --drive-a "$work/other_drive"
status_of "$joiner_pid"
joiner_status=$status
[[ "$joiner_status" == 2 ]] || fail "a joiner with other drive A: files ended with status $joiner_status, not 2"
[[ $(wc -l <"$work/drive_joiner/err") == 1 ]] && grep -q "drive A: files differ" "$work/drive_joiner/err" ||
    fail "the joiner did not say in one line that the drive A: files differ"
wait_for_line "$work/drive_host/err" 'could not join' 100 || true
kill -0 "$host_pid" 2>/dev/null || fail "the host ended when a joiner with other drive A: files came"
[[ $(wc -l <"$work/drive_host/err") == 1 ]] &&
    grep -q "could not join: the other player's drive A: files differ.*; still waiting" "$work/drive_host/err" ||
    fail "the host did not say in one line that the joiner's drive A: files differ"
start_joiner same_drive_joiner "$work/short.txt"
status_of "$host_pid"
host_status=$status
status_of "$joiner_pid"
[[ "$host_status" == 0 ]] || fail "the host ended with status $host_status after the joiner with the same files"
grep -q 'joined' "$work/drive_host/out" || fail "the joiner with the same files did not get in"
echo "other drive A: files: the joiner said so and exited 2, the host waited on for one with the same files"
