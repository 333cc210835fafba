#!/usr/bin/env bash
# The computer plays BRYX in the window under Xvfb while the player steers
# KALDREN with BRYX's own keys 8, 2, 4 and 6: BRYX moves and casts by
# himself, the player's digits move KALDREN, and the recording replays
# headless without --computer to identical screenshots.
#   window_computer_test.sh VORNLISK_BINARY
set -euo pipefail

binary="$(realpath "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/window_test_lib.sh"
cd "$work"

printf 'wait 60000\nshot title.png\n' >title_script.txt
"$binary" --headless --script title_script.txt >/dev/null

start_window --mute --computer bryx --computer-level hard --computer-seed 3 --record session.txt
xdotool keydown F11
wait_for_picture title.png 640x350 "the title screen"
xdotool keyup F11
# Picture point (300, 90) of 640x350 in the 1280x960 window: New Game.
xdotool mousemove --window "$(window_id)" 601 248 click 1
for _ in $(seq 100); do
    shot="$(take_shot)"
    [[ "$(identify -format '%wx%h' "window/$shot")" == 320x200 ]] && break
    sleep 0.2
done
[[ "$(identify -format '%wx%h' "window/$shot")" == 320x200 ]] || fail "the duel did not start"
sleep 1
xdotool key 2 2 4 4 6 8
sleep 2
take_shot >/dev/null
kill -s TERM "$game_pid"
expect_exit 0

echo "the player's digits moved KALDREN, BRYX's keys are the computer's"
for line in "key Down" "key Left" "key Right" "key Up" "key 5"; do
    grep -qx "$line" window/session.txt || fail "the recording has no line \"$line\""
done
grep -qxE "key [2468]" window/session.txt || fail "BRYX never moved"

echo "the recording replays headless, without the computer, to identical screenshots"
mkdir replay
(cd replay && "$binary" --headless --script ../window/session.txt >/dev/null 2>replay.err) ||
    fail "the replay failed: $(cat replay/replay.err)"
for window_shot in window/vornlisk-*.png; do
    cmp -s "$window_shot" "replay/$(basename "$window_shot")" ||
        fail "the replay's $(basename "$window_shot") differs from the window's"
done
echo "PASS"
