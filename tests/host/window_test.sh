#!/usr/bin/env bash
# Plays the real binary in its window under Xvfb, as a player would: keys and
# mouse through xdotool, the window grabbed with ImageMagick's import. Checks
# that the window shows the game's picture (letterboxed, at 4:3, crisply
# scaled at 4:3), that Pause holds it and F11 hurries it to the same menu,
# that the recorded session replays headless to identical screenshots, that
# signals end the program with status 0 and the recording complete, that a
# broken sprite file shows a message box, that the window fits the screen,
# and, under openbox, full screen.
#   window_test.sh VORNLISK_BINARY
set -euo pipefail

binary="$(realpath "$1")"
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
for tool in openbox xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (bash scripts/setup.sh installs it)"
        exit 77
    fi
done
source "$(dirname "${BASH_SOURCE[0]}")/window_test_lib.sh"

cd "$work"

echo "no display: one line and status 2"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$binary" >no_display.out 2>no_display.err || status=$?
[[ "$status" == 2 ]] || fail "without a display the status was $status"
grep -q '^vornlisk: no display available (set DISPLAY, or run with --headless --script FILE)$' no_display.err ||
    fail "without a display: $(cat no_display.err)"

echo "the title screen and the duel's start, as the headless host draws them"
printf 'wait 60000\nshot title.png\n' >title_script.txt
"$binary" --headless --script title_script.txt >/dev/null
printf 'wait 60000\nmouse 300 90 1\nwait 100\nmouse 300 90 0\nwait 8000\nshot duel.png\n' >duel_script.txt
"$binary" --headless --script duel_script.txt >/dev/null
[[ -f title.png && -f duel.png ]] || fail "the headless runs wrote no title.png or duel.png"
[[ "$(identify -format '%wx%h' duel.png)" == 320x200 ]] || fail "the duel is not in the 320x200 mode"

echo "a session in the window, recorded"
start_window --record session.txt
wid="$(window_id)"
# Once the intro draws, the game reads the window's events.
for _ in $(seq 100); do
    grab first.png
    read -r first_max _ < <(region first.png 1280 960 0 0)
    below "$first_max" 0.05 || break
    sleep 0.1
done
# Early input during the intro: the recording must carry it and its effects.
xdotool mousemove --window "$wid" 640 480 click 1
xdotool key shift Up a
wait_for_picture title.png 640x350 "the title screen"
shot="$(take_shot)"
[[ "$shot" == vornlisk-0001.png ]] || fail "F12 said \"$shot\""
[[ "$(difference "window/$shot" title.png)" == 0 ]] || fail "the F12 screenshot is not the title screen"

echo "letterboxing in a wide window"
xdotool windowsize --sync "$wid" 1280 640
sleep 1
grab wide.png
[[ "$(identify -format '%wx%h' wide.png)" == 1280x640 ]] || fail "the window did not take the new size"
# 4:3 in 1280x640 is 853x640 at x 213: black bars beside it.
read -r left_max _ < <(region wide.png 200 640 0 0)
read -r right_max _ < <(region wide.png 200 640 1080 0)
below "$left_max" 0.05 || fail "the left bar is not black"
below "$right_max" 0.05 || fail "the right bar is not black"
convert wide.png -crop 853x640+213+0 +repage -resize '640x350!' wide_picture.png
below "$(difference wide_picture.png title.png)" 0.06 || fail "the letterboxed picture is not the title screen"
xdotool windowsize --sync "$wid" 1280 960
sleep 1

echo "New Game with the mouse starts the duel in the 320x200 mode"
# Picture point (300, 90) of 640x350 in a 1280x960 window: New Game.
xdotool mousemove --window "$wid" 601 248 click 1
wait_for_picture duel.png 320x200 "the duel"
shot="$(take_shot)"
[[ "$(difference "window/$shot" duel.png)" == 0 ]] || fail "the F12 screenshot is not the duel's start"
# Both duellists step and cast; the shot catches the spells in flight.
xdotool key Right Right 6 z a 5 0
sleep 0.3
take_shot >/dev/null

echo "Pause holds the picture and the clock; keys pressed meanwhile do not reach the game"
xdotool key Pause
paused_first="$(take_shot)"
xdotool key Down Down 2 2
sleep 2
paused_second="$(take_shot)"
cmp -s "window/$paused_first" "window/$paused_second" || fail "the picture moved on while paused"
# The sign is the window's: over the middle of the picture, not in the screenshot.
grab_as_picture paused.png 320x200
convert paused.png -crop 40x12+140+94 +repage paused_middle.png
convert "window/$paused_second" -crop 40x12+140+94 +repage shot_middle.png
convert paused.png -crop 320x60+0+0 +repage paused_top.png
convert "window/$paused_second" -crop 320x60+0+0 +repage shot_top.png
below 0.1 "$(difference paused_middle.png shot_middle.png)" || fail "no pause sign in the middle of the window"
below "$(difference paused_top.png shot_top.png)" 0.06 || fail "the paused window does not show the picture"
xdotool key Pause
xdotool key Left 4
sleep 0.3
take_shot >/dev/null
kill -s TERM "$game_pid"
expect_exit 0

echo "the recording holds the input as the game saw it"
for line in "mouse 320 175 1" "mouse 320 175 0" "mouse 300 90 1" "mouse 300 90 0" "key Shift" "key Up" \
    "key a" "key 6" "key 5" "key 4" "shot vornlisk-0001.png" "shot vornlisk-0003.png" "shot vornlisk-0006.png" \
    "quit"; do
    grep -qx "$line" window/session.txt || fail "the recording has no line \"$line\""
done

echo "the recording replays headless to identical screenshots"
mkdir replay
(cd replay && "$binary" --headless --script ../window/session.txt >/dev/null 2>replay.err) ||
    fail "the replay failed: $(cat replay/replay.err)"
grep -qx "key 2" window/session.txt && fail "a key pressed while paused was recorded"
for window_shot in window/vornlisk-000{1,2,3,4,5,6}.png; do
    cmp -s "$window_shot" "replay/$(basename "$window_shot")" ||
        fail "the replay's $(basename "$window_shot") differs from the window's"
done

echo "with F11 held the intro and the tune hurry to the menu, the same menu"
rm -rf window
start_window --mute
xdotool keydown F11
wait_for_picture title.png 640x350 "the title screen with F11 held"
xdotool keyup F11
shot="$(take_shot)"
cmp -s "window/$shot" title.png || fail "the menu reached with F11 held is not the normal one"
kill -s TERM "$game_pid"
expect_exit 0

echo "Escape in the menu ends the program with status 0"
rm -rf window
start_window --mute
for _ in $(seq 90); do
    kill -0 "$game_pid" 2>/dev/null || break
    xdotool key Escape 2>/dev/null || true
    sleep 1
done
expect_exit 0

echo "SIGINT ends the program with status 0"
rm -rf window
start_window --mute
kill -s INT "$game_pid"
expect_exit 0

# record_until_signal SIGNAL STATUS: a recorded session that types c and d,
# ended by the signal with that exit status; the recording must hold both keys.
record_until_signal() {
    rm -rf window
    start_window --mute --record recording.txt
    xdotool key c d
    sleep 0.5
    kill -s "$1" "$game_pid"
    expect_exit "$2" 2>/dev/null
    grep -qx "key c" window/recording.txt && grep -qx "key d" window/recording.txt ||
        fail "the recording ended by $1 lacks the keys: $(cat window/recording.txt)"
}

echo "SIGHUP (the terminal closed) ends the program with status 0 and the recording complete"
record_until_signal HUP 0
[[ "$(tail -1 window/recording.txt)" == quit ]] || fail "the recording does not end with quit"

echo "even SIGKILL leaves the recording of everything up to it"
record_until_signal KILL 137

echo "--integer-scaling keeps the menu and the duel at 4:3, in whole multiples of their rows"
rm -rf window
start_window --mute --integer-scaling
wid="$(window_id)"
# 350 rows twice in the 1280x960 window, 933 columns wide at 4:3.
picture_area=933x700+173+130
xdotool keydown F11
wait_for_picture title.png 640x350 "the title screen, crisply scaled"
xdotool keyup F11
grab crisp_menu.png
read -r _ lit_height lit_x lit_y < <(lit_box crisp_menu.png)
[[ "$lit_height $lit_x $lit_y" == "700 173 130" ]] ||
    fail "the crisp menu has $lit_height rows at $lit_x,$lit_y, not 700 at 173,130"
# New Game: picture point (300, 90).
xdotool mousemove --window "$wid" 611 311 click 1
# 200 rows four times, 1067 columns wide at 4:3.
picture_area=1067x800+106+80
wait_for_picture duel.png 320x200 "the duel, crisply scaled"
grab crisp_duel.png
read -r lit_width _ lit_x lit_y < <(lit_box crisp_duel.png)
[[ "$lit_width $lit_x $lit_y" == "1067 106 80" ]] ||
    fail "the crisp duel has $lit_width columns at $lit_x,$lit_y, not 1067 at 106,80"
picture_area=""
kill -s TERM "$game_pid"
expect_exit 0

echo "a broken sprite file: a message box once the game has ended, and the file named on standard error"
mkdir -p broken_drive
cp "$source_dir"/drive_a/*.gif broken_drive/
printf 'GIF89a' >broken_drive/Spell1.gif
rm -rf window
start_window --mute --drive-a "$work/broken_drive"
wid="$(window_id)"
picture_area=""
xdotool keydown F11
wait_for_picture title.png 640x350 "the title screen before the broken file"
xdotool keyup F11
xdotool mousemove --window "$wid" 601 248 click 1
box=""
for _ in $(seq 100); do
    box="$(error_box)"
    [[ -n "$box" ]] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended without a message box"
    sleep 0.1
done
[[ -n "$box" ]] || fail "no message box appeared"
[[ "$(xdotool getwindowname "$box")" == "Vornlisk error" ]] || fail "the message box has another title"
grep -qxF "vornlisk: A:\Spell1.gif ($work/broken_drive/Spell1.gif): Not a GIF87a file." window/err.txt ||
    fail "standard error does not name the file: $(cat window/err.txt)"
kill -0 "$game_pid" 2>/dev/null || fail "the game did not wait for the message box"
xdotool windowfocus --sync "$box" key Return
expect_exit 1

echo "the same under a script: standard error alone, no box to wait for"
rm -rf window
printf 'wait 30000\nmouse 300 90 1\nwait 100\nmouse 300 90 0\nwait 5000\n' >broken_script.txt
start_window --mute --drive-a "$work/broken_drive" --script "$work/broken_script.txt"
for _ in $(seq 600); do
    kill -0 "$game_pid" 2>/dev/null || break
    [[ -n "$(error_box)" ]] &&
        fail "a scripted run showed a message box"
    sleep 0.1
done
expect_exit 1
grep -qF "Not a GIF87a file." window/err.txt || fail "the scripted run did not say why: $(cat window/err.txt)"

echo "on a 1366x768 screen the window fits: 640x480, in the middle"
window_scale=()
start_display 1366x768
rm -rf window
start_window --mute
read -r width height x y < <(window_geometry)
[[ "$width $height" == "640 480" ]] || fail "the window is ${width}x$height on a 1366x768 screen"
[[ "$x $y" == "363 144" ]] || fail "the window is at $x,$y, not in the middle of the screen"
kill -s TERM "$game_pid"
expect_exit 0
[[ ! -s window/err.txt ]] || fail "a window that fits by itself said: $(cat window/err.txt)"

echo "--scale 3 on a 1280x1024 screen is reduced to 2, with one line"
start_display 1280x1024
rm -rf window
start_window --mute --scale 3
read -r width height x y < <(window_geometry)
[[ "$width $height $x $y" == "1280 960 0 32" ]] || fail "the window is ${width}x$height at $x,$y"
kill -s TERM "$game_pid"
expect_exit 0
[[ "$(cat window/err.txt)" == "vornlisk: --scale 3 does not fit the screen; the window opens at --scale 2" ]] ||
    fail "the reduced scale said: $(cat window/err.txt)"

echo "the settings' scale 3 is reduced the same, its line named"
window_scale=()
rm -rf window
printf '[window]\nscale = 3\n' >scale.toml
start_window --mute --config ../scale.toml
read -r width height x y < <(window_geometry)
[[ "$width $height $x $y" == "1280 960 0 32" ]] || fail "the window is ${width}x$height at $x,$y"
kill -s TERM "$game_pid"
expect_exit 0
[[ "$(cat window/err.txt)" == \
    "vornlisk: ../scale.toml line 2: window.scale: 3 does not fit the screen; the window opens at scale 2" ]] ||
    fail "the settings' reduced scale said: $(cat window/err.txt)"
window_scale=(--scale 2)

echo "full screen under a window manager: Alt+Enter and --fullscreen fill the screen, letterboxed"
start_display 1920x1080
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox did not start: $(cat "$work/openbox.log")"
    sleep 0.1
done
# 4:3 in 1920x1080: 1440x1080 with bars of 240 left and right.
check_full_screen() {
    local width height
    for _ in $(seq 50); do
        read -r width height _ _ < <(window_geometry)
        [[ "$width $height" == "1920 1080" ]] && break
        sleep 0.1
    done
    [[ "$width $height" == "1920 1080" ]] || fail "$1: the window is ${width}x$height, not the screen"
    picture_area=1440x1080+240+0
    wait_for_picture title.png 640x350 "the title screen in full screen ($1)"
    grab full.png
    read -r left_max _ < <(region full.png 230 1080 0 0)
    read -r right_max _ < <(region full.png 230 1080 1690 0)
    below "$left_max" 0.05 && below "$right_max" 0.05 || fail "$1: the bars beside the picture are not black"
    picture_area=""
}
rm -rf window
start_window --mute --scale 1
xdotool keydown F11
wait_for_picture title.png 640x350 "the title screen in the managed window"
xdotool keyup F11
read -r width height _ _ < <(window_geometry)
[[ "$width $height" == "640 480" ]] || fail "the managed window is ${width}x$height"
xdotool key alt+Return
check_full_screen Alt+Enter
xdotool key alt+Return
for _ in $(seq 50); do
    read -r width height _ _ < <(window_geometry)
    [[ "$width $height" == "640 480" ]] && break
    sleep 0.1
done
[[ "$width $height" == "640 480" ]] || fail "Alt+Enter again left a ${width}x$height window, not 640x480"
kill -s TERM "$game_pid"
expect_exit 0
rm -rf window
start_window --mute --fullscreen
xdotool keydown F11
check_full_screen --fullscreen
xdotool keyup F11
kill -s TERM "$game_pid"
expect_exit 0
kill "$wm_pid"

echo "window test passed"
