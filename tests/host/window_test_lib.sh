# The pieces that the window tests share: a display of their own under
# Xvfb, the game's window started and found, pictures grabbed and compared.
# Source it with binary set; it sets work, DISPLAY and an EXIT trap.

for tool in Xvfb xdotool xwininfo import convert compare identify; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (bash scripts/setup.sh installs it)"
        exit 77
    fi
done
source "$(dirname "${BASH_SOURCE[0]}")/window_image.sh"
work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
cleanup() {
    [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/window/err.txt "$work"/window/out.txt "$work"/window/session.txt; do
        [[ -s "$log" ]] && { echo "--- $log" >&2; cat "$log" >&2; }
    done
    exit 1
}

# Sanitizer builds: the X11 and GL libraries keep memory until exit, which
# is not ours to report.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export SDL_AUDIODRIVER=dummy
# The game's settings file is looked for in a folder of the test's own.
export XDG_CONFIG_HOME="$work/config"

# A display of our own, WxH: Xvfb picks a free number and writes it to fd 5.
# It keeps a keyboard layout set while no client is connected (-noreset).
start_display() {
    [[ -n "$xvfb_pid" ]] && { kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; }
    rm -f "$work/display"
    Xvfb -displayfd 5 -screen 0 "$1x24" -nolisten tcp -noreset 5>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s "$work/display" ]] && break
        sleep 0.1
    done
    [[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -1 "$work/display")"
}
start_display 1600x1200

# Mean difference (0 to 1) between two pictures of the same size.
difference() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed -E 's/.*\((.*)\).*/\1/'; }
# The largest and the mean grey level (0 to 1) of a region W H X Y.
region() { convert "$1" -crop "$2x$3+$4+$5" +repage -colorspace gray -format '%[fx:maxima] %[fx:mean]\n' info:; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

window_id() { timeout 10 xdotool search --onlyvisible --name '^Vornlisk$' 2>/dev/null | head -1; }
# The game's window's picture, looked up anew each time; fails quietly when
# there is no such window or its picture can't be read.
try_grab() {
    local id
    id="$(window_id)"
    [[ -n "$id" ]] && window_image "$id" "$1"
}
grab() { try_grab "$1" || fail "the window's picture could not be read (no window, or not shown)"; }
# The window's picture brought back to the mode's size, to compare with a
# shot; from the part picture_area (WxH+X+Y) of the window when it is set.
picture_area=""
try_grab_as_picture() {
    try_grab "$work/grab.png" || return 1
    if [[ -n "$picture_area" ]]; then
        convert "$work/grab.png" -crop "$picture_area" +repage -filter point -resize "$2!" "$1"
    else
        convert "$work/grab.png" -resize "$2!" "$1"
    fi
}
grab_as_picture() {
    try_grab_as_picture "$@" || fail "the window's picture could not be read (no window, or not shown)"
}
# The game's message box. SDL names it in UTF-8 only, which xdotool's search
# does not read; xwininfo lists it.
error_box() { xwininfo -root -tree | awk '/"Vornlisk error"/ { print $1; exit }'; }
# The window's size and place on the screen: W H X Y.
window_geometry() {
    xdotool getwindowgeometry --shell "$(window_id)" | awk -F= '
        /^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } /^X/ { x = $2 } /^Y/ { y = $2 }
        END { print w, h, x, y }'
}
# The box of what is not black in a picture: W H X Y.
lit_box() { convert "$1" -fuzz 5% -trim -format '%w %h %X %Y\n' info: | tr -d '+'; }

# open_window LOOKS ENDED NONE PROGRAM...: PROGRAM in the background in
# $work/window (its output in out.txt and err.txt there), until its window
# shows: at most LOOKS looks 0.1 s apart; fails with the message ENDED if it
# ends first and with NONE if no window shows. Sets game_pid.
open_window() {
    local looks="$1" ended="$2" none="$3"
    shift 3
    mkdir -p "$work/window"
    (cd "$work/window" && exec "$@" >out.txt 2>err.txt) &
    game_pid=$!
    for _ in $(seq "$looks"); do
        [[ -n "$(window_id)" ]] && break
        kill -0 "$game_pid" 2>/dev/null || fail "$ended"
        sleep 0.1
    done
    [[ -n "$(window_id)" ]] || fail "$none"
}

# The window's size option for start_window; empty to let the game choose.
window_scale=(--scale 2)
start_window() {
    open_window 200 "the game ended before its window showed" "no window appeared" \
        "$binary" "${window_scale[@]}" "$@"
    xdotool windowfocus --sync "$(window_id)"
}

# Waits for the game to end and checks its exit status.
expect_exit() {
    local status=0
    wait "$game_pid" || status=$?
    game_pid=""
    [[ "$status" == "$1" ]] || fail "exit status $status, expected $1"
}

# Waits until the window's picture (at the size W x H) looks like reference
# and has stopped changing: at most 240 looks and 180 s.
wait_for_picture() {
    local reference="$1" size="$2" what="$3" deadline=$((SECONDS + 180))
    rm -f "$work/seen.png"
    for _ in $(seq 240); do
        ((SECONDS < deadline)) || break
        [[ -f "$work/seen.png" ]] && mv "$work/seen.png" "$work/seen_before.png"
        # A look that read no picture (the window being replaced or mapped)
        # is a look that saw nothing yet.
        try_grab_as_picture "$work/seen.png" "$size" || rm -f "$work/seen_before.png"
        if [[ -f "$work/seen.png" && -f "$work/seen_before.png" ]] &&
            [[ "$(difference "$work/seen.png" "$work/seen_before.png")" == 0 ]] &&
            below "$(difference "$work/seen.png" "$reference")" 0.06; then
            return 0
        fi
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended before $what showed"
        sleep 0.5
    done
    fail "the window never showed $what"
}

# Presses F12 and waits for the screenshot's name on standard output.
take_shot() {
    local count
    count=$(grep -c '^vornlisk-' "$work/window/out.txt" || true)
    xdotool key F12
    for _ in $(seq 100); do
        (($(grep -c '^vornlisk-' "$work/window/out.txt" || true) > count)) && break
        sleep 0.1
    done
    tail -1 "$work/window/out.txt"
}

