#!/usr/bin/env bash
# Network play in two windows on one X display (Xvfb): host and joiner on
# 127.0.0.1, keys and clicks sent to each window with xdotool. The host's
# click starts the duel on both screens; the host presses BRYX's 6 and the
# joiner KALDREN's Up, and each moves the player's own mage: KALDREN right,
# BRYX up, on both screens (F12 shots against a headless run). A pause on
# the joiner holds the host's game too, for longer than the 5 s of silence
# that would end the session. Closing the host's window ends the joiner with
# "the other player left" and status 1; the host's recording replays
# headless to the same shots. Before that, a window that waits for the other
# player shows so at once and gives up at Escape, SIGTERM and SIGINT with
# one line and status 0. All the while a scripted window hosts a room of
# vornlisk-server on loopback and a headless game joins it: both take the
# menu and the duel's start as a headless run draws them, and the window's
# settings file names a computer mage, which it ignores with one line.
#   network_window_test.sh VORNLISK_BINARY VORNLISK_SERVER_BINARY
set -euo pipefail

binary="$(realpath "$1")"
server_binary="$(realpath "$2")"
for tool in Xvfb xdotool import; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (bash scripts/setup.sh installs it)"
        exit 77
    fi
done
source "$(dirname "${BASH_SOURCE[0]}")/net_test_support.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../host/window_image.sh"

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export SDL_AUDIODRIVER=dummy
Xvfb -displayfd 5 -screen 0 2400x1200x24 -nolisten tcp -noreset 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"

cd "$work"
# What the screens must show, drawn headless: the menu, the duel's start,
# and the duel after KALDREN's step right and BRYX's step up.
new_game='mouse 300 90 1\nwait 20\nmouse 300 90 0\nwait 3000\n'
printf 'wait 60000\nshot menu.png\n' >menu.txt
printf "wait 60000\n${new_game}shot duel.png\n" >duel.txt
printf "wait 60000\n${new_game}key Right\nkey 8\nwait 500\nshot moved.png\n" >moved.txt
for script in menu duel moved; do "$binary" --headless --script "$script.txt" >/dev/null; done

window_of() {
    local wid=""
    for _ in $(seq 200); do
        wid="$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1 || true)"
        [[ -n "$wid" ]] && break
        kill -0 "$1" 2>/dev/null || fail "a game ended before its window showed"
        sleep 0.1
    done
    [[ -n "$wid" ]] || fail "no window appeared"
    echo "$wid"
}

# The room game, started first and checked last; its window is moved to
# the right of where the others are.
start_server
mkdir -p room_host room_joiner
printf '[computer]\nmage = "kaldren"\n' >computer.toml
printf "wait 14000\nshot menu.png\n${new_game}shot duel.png\n" >room_host.txt
printf 'wait 14000\nshot menu.png\nwait 3020\nshot duel.png\n' >room_joiner.txt
(cd room_host && exec "$binary" --room "$server/window" --script ../room_host.txt --config ../computer.toml \
    --scale 1 >out 2>err) &
room_host_pid=$!
pids+=("$room_host_pid")
room_window="$(window_of "$room_host_pid")"
xdotool windowmove --sync "$room_window" 1700 0
wait_for_line room_host/out 'waiting in the room window' || true
(cd room_joiner && exec "$binary" --headless --room "$server/window" --script ../room_joiner.txt >out 2>err) &
room_joiner_pid=$!
pids+=("$room_joiner_pid")

# A waiting window: open before anyone joins, with a sign over black; the
# way it is given up, then what it waits for (--host or --join).
waiting_window() {
    local folder="waiting_$1_${2#--}"
    mkdir -p "$folder"
    if [[ "$2" == --host ]]; then
        (cd "$folder" && exec "$binary" --host 127.0.0.1:0 --scale 1 >out 2>err) &
    else
        # Nothing answers on port 9 of loopback: a joiner there waits 5 s.
        (cd "$folder" && exec "$binary" --join 127.0.0.1:9 --scale 1 >out 2>err) &
    fi
    local pid=$!
    pids+=("$pid")
    local window
    window="$(window_of "$pid")"
    local lit=0
    for _ in $(seq 50); do
        window_image "$window" "$folder/sign.png" || fail "the waiting window's picture could not be read"
        lit=$(convert "$folder/sign.png" -colorspace gray -format '%[fx:maxima]' info:)
        awk -v l="$lit" 'BEGIN { exit !(l > 0.5) }' && break
        sleep 0.1
    done
    awk -v l="$lit" 'BEGIN { exit !(l > 0.5) }' || fail "the waiting window ($2) shows no sign"
    # The rest of the picture is blank: the sign is all that is lit.
    read -r sign_width sign_height < <(convert "$folder/sign.png" -trim -format '%w %h\n' info:)
    ((sign_width < 640 && sign_height < 200)) || fail "the waiting window ($2) shows more than its sign"
    if [[ "$1" == Escape ]]; then
        xdotool windowfocus --sync "$window"
        xdotool key Escape
    else
        kill -s "$1" "$pid"
    fi
    local status=0
    wait "$pid" || status=$?
    [[ "$status" == 0 ]] || fail "a waiting window ($2) ended with status $status at $1, not 0"
    grep -q '^vornlisk: stopped waiting for the other player$' "$folder/out" && [[ ! -s "$folder/err" ]] ||
        fail "a waiting window ($2) did not give up with one line at $1: $(cat "$folder/out" "$folder/err")"
}
waiting_window Escape --host
waiting_window TERM --host
waiting_window INT --join
waiting_window Escape --join
echo "a waiting window shows its sign and gives up at Escape, SIGTERM and SIGINT"

mkdir -p host joiner replay
(cd host && exec "$binary" --host 127.0.0.1:0 --input-delay 20 --scale 1 --record session.txt >out 2>err) &
host_pid=$!
pids+=("$host_pid")
port=$(wait_for_port host/out 'waiting for the other player on port')
[[ -n "$port" ]] || fail "the host did not say its port"
(cd joiner && exec "$binary" --join "127.0.0.1:$port" --scale 1 >out 2>err) &
joiner_pid=$!
pids+=("$joiner_pid")
host_window="$(window_of "$host_pid")"
joiner_window="$(window_of "$joiner_pid")"
xdotool windowmove --sync "$host_window" 0 0
xdotool windowmove --sync "$joiner_window" 700 0

# keys WINDOW KEY...: typed into that window.
keys() {
    local window="$1"
    shift
    xdotool windowfocus --sync "$window"
    xdotool key "$@"
}
# shot SIDE WINDOW: F12 in the window; prints the shot's path once written.
shot() {
    local count
    count=$(grep -c '^vornlisk-' "$1/out" || true)
    keys "$2" F12
    for _ in $(seq 100); do
        (($(grep -c '^vornlisk-' "$1/out" || true) > count)) && break
        sleep 0.1
    done
    echo "$1/$(grep '^vornlisk-' "$1/out" | tail -1)"
}
# wait_for SIDE WINDOW PICTURE WHAT: F12 until the shot is the picture.
wait_for() {
    for _ in $(seq 60); do
        cmp -s "$(shot "$1" "$2")" "$3" && return 0
        kill -0 "$host_pid" 2>/dev/null && kill -0 "$joiner_pid" 2>/dev/null || fail "a game ended before $4"
        sleep 0.5
    done
    fail "the $1's window never showed $4"
}

wait_for host "$host_window" menu.png "the menu"
wait_for joiner "$joiner_window" menu.png "the menu"
echo "both windows show the menu"
# Picture point (300, 90) of 640x350 in the 640x480 window: New Game.
xdotool mousemove --window "$host_window" 300 124 click 1
wait_for host "$host_window" duel.png "the duel"
wait_for joiner "$joiner_window" duel.png "the duel"
echo "the host's click started the duel on both screens"

keys "$host_window" 6
keys "$joiner_window" Up
wait_for host "$host_window" moved.png "both mages moved"
wait_for joiner "$joiner_window" moved.png "both mages moved"
echo "both mages moved on both screens"

# Paused on the joiner: once the host's window shows the sign, it takes no
# keys until the joiner goes on.
window_image "$host_window" before_pause.png || fail "the host's window's picture could not be read"
keys "$joiner_window" Pause
for _ in $(seq 100); do
    window_image "$host_window" host_paused.png || fail "the host's window's picture could not be read"
    cmp -s before_pause.png host_paused.png || break
    sleep 0.1
done
cmp -s before_pause.png host_paused.png && fail "the host's window never showed the joiner's pause"
keys "$host_window" 6 6 Left
# Longer than the 5 s of silence that would end the session: a pause is none.
sleep 6
cmp -s "$(shot host "$host_window")" moved.png || fail "a key reached the host's game while the joiner paused"
[[ ! -s host/err && ! -s joiner/err ]] || fail "a long pause ended the session"
keys "$joiner_window" Pause
wait_for host "$host_window" moved.png "the duel after the pause"
echo "a pause on the joiner held the host's game"

# The window host takes SIGTERM as the closing of its window.
kill -TERM "$host_pid"
status=0
wait "$host_pid" || status=$?
[[ "$status" == 0 ]] || fail "closing the host's window ended it with status $status"
status=0
wait "$joiner_pid" || status=$?
[[ "$status" == 1 ]] || fail "the joiner ended with status $status when the host left, not 1"
grep -q '^vornlisk: the other player left' joiner/err || fail "the joiner did not say the other player left"
echo "the host's window closed: the joiner said the other player left"

(cd replay && "$binary" --headless --script ../host/session.txt >/dev/null 2>err) || fail "the recording did not replay"
for file in host/vornlisk-*.png; do
    cmp -s "$file" "replay/$(basename "$file")" || fail "$(basename "$file") differs in the replay"
done
echo "the host's recording replays to its shots"

status_of "$room_host_pid"
[[ "$status" == 0 ]] || fail "the window in the room ended with status $status"
status_of "$room_joiner_pid"
[[ "$status" == 0 ]] || fail "the headless joiner of the room ended with status $status"
grep -q 'joined the room window' room_joiner/out || fail "the headless joiner did not say it joined"
[[ "$(cat room_host/err)" == \
    "vornlisk: the settings' [computer] mage is ignored in a network game: each side is a person" ]] ||
    fail "the window in the room did not say once that it ignores the settings' computer mage"
for side in room_host room_joiner; do
    for shot in menu.png duel.png; do
        cmp -s "$side/$shot" "$shot" || fail "$side's $shot differs from the headless run's"
    done
done
echo "a window and a headless game met in a room and played; the settings' computer mage was ignored"
