#!/usr/bin/env bash
# The Windows build's window under Wine on Xvfb: it opens, shows the title
# screen, and F12 writes the same picture as the Linux build draws (which the
# Linux window's own test shows its F12 to write too), into the Pictures
# folder's Vornlisk when no --shots folder is named.
#   windows_window_test.sh LINUX_BINARY WINDOWS_FOLDER
# Wine's prefix as in windows_test.sh; its user folders lead to a home of
# its own beside it, not the caller's.
set -euo pipefail

binary="$(realpath "$1")"
windows_folder="$(realpath "$2")"
source "$(dirname "${BASH_SOURCE[0]}")/../host/window_test_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wine_prefix.sh"
# The prefix's Wine of a run just before (windows_test.sh's, started without
# a display) lingers a moment; a window opened through it finds no display.
wineserver -w

cd "$work"
printf 'wait 60000\nshot title.png\n' >title_script.txt
"$binary" --headless --script title_script.txt >/dev/null
[[ -f title.png ]] || fail "the Linux build's headless run wrote no title.png"

# Wine's Pictures folder leads to its own home (wine_prefix.sh); the
# pictures of an earlier run go first, so that F12 starts at 0001.
pictures="$HOME/Vornlisk"
rm -rf "$pictures"
open_window 300 "vornlisk.exe ended before its window opened" "vornlisk.exe opened no window" \
    wine "$windows_folder/vornlisk.exe"
echo "the window under Wine opened"
wait_for_picture title.png 640x350 "the title screen"
shot="$(take_shot | tr -d '\r')"
[[ "$shot" == vornlisk-0001.png ]] || fail "F12 said \"$shot\""
[[ -f "$pictures/$shot" ]] || fail "F12 wrote no $shot into the Pictures folder's Vornlisk"
[[ "$(difference "$pictures/$shot" title.png)" == 0 ]] || fail "the F12 screenshot is not the title screen"
cmp -s "$pictures/$shot" title.png || fail "the F12 screenshot's file differs from the Linux build's"
echo "F12 under Wine: the title screen, the Linux build's very file, in Pictures\\Vornlisk"
kill "$game_pid" 2>/dev/null || true
wait "$game_pid" 2>/dev/null || true
game_pid=""
