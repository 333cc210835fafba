#!/usr/bin/env bash
# The window under Xvfb measured from outside: first the time from starting
# vornlisk to the first lit pixel of its window, then key press to picture:
# the game is started at --speed 100, New Game is clicked, and
# key_to_picture presses the arrow keys through XTest and reads the window's
# pixels through X until they change, first at random moments, then 250 ms
# apart after 10 s of stillness, when the window sleeps between the presses;
# beside it, the same for a plain X window.
#   key_to_picture.sh VORNLISK_BINARY KEY_TO_PICTURE_BINARY [PRESSES]
set -euo pipefail

binary="$(realpath "$1")"
probe="$(realpath "$2")"
presses="${3:-120}"
if [[ -z "${VORNLISK_KEY_DISPLAY:-}" ]]; then
    if ! command -v xvfb-run >/dev/null; then
        echo "key to picture: skipped, xvfb-run is missing (bash scripts/setup.sh installs it)"
        exit 0
    fi
    VORNLISK_KEY_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp -noreset" \
        bash "${BASH_SOURCE[0]}" "$binary" "$probe" "$presses"
fi

source "$(dirname "${BASH_SOURCE[0]}")/game_folder.sh"

# The menu has started after 14 s; New Game at 14.5 s, the duel soon after;
# the script goes on waiting, for the game ends with its script.
printf 'wait 14500\nmouse 300 90 1\nwait 100\nmouse 300 90 0\nwait 600000\n' >"$work/duel.txt"
export SDL_AUDIODRIVER=dummy
(cd "$work" && "$probe" --start-up 10 Vornlisk "$binary" --mute)
(cd "$work" && exec "$binary" --speed 100 --mute --script duel.txt >out.txt 2>err.txt) &
game_pid=$!
sleep 17
if ! kill -0 "$game_pid" 2>/dev/null; then
    echo "key to picture: the game ended early: $(cat "$work/err.txt")" >&2
    exit 1
fi
"$probe" Vornlisk "$presses"
"$probe" Vornlisk 40 250 10000
