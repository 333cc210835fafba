#!/usr/bin/env bash
# Wall time from the window's first appearance to the main menu under Xvfb,
# with F11 held through the intro and the title tune, against the same
# without F11 (14 virtual seconds at the wall clock's pace), in one run.
# The menu counts as reached when the window's picture matches a headless
# screenshot of it; each look takes a few tens of milliseconds.
#   window_fast_forward.sh VORNLISK_BINARY
set -euo pipefail

binary="$(realpath "$1")"
if [[ -z "${VORNLISK_FAST_FORWARD_DISPLAY:-}" ]]; then
    for tool in xvfb-run xdotool import compare; do
        if ! command -v "$tool" >/dev/null; then
            echo "fast-forward: skipped, $tool is missing (bash scripts/setup.sh installs it)"
            exit 0
        fi
    done
    VORNLISK_FAST_FORWARD_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp -noreset" \
        bash "${BASH_SOURCE[0]}" "$binary"
fi

source "$(dirname "${BASH_SOURCE[0]}")/game_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../tests/host/window_image.sh"
export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config"

printf 'wait 30000\nshot menu.png\n' >"$work/menu.txt"
(cd "$work" && "$binary" --headless --script menu.txt >/dev/null)

now_ns() { date +%s%N; }
window_id() { xdotool search --onlyvisible --name '^Vornlisk$' 2>/dev/null | head -1 || true; }
shows_menu() {
    window_image "$1" "$work/grab.png" || return 1
    local difference
    difference="$(compare -metric RMSE -resize '640x350!' "$work/grab.png" "$work/menu.png" null: 2>&1 |
        sed -E 's/.*\((.*)\).*/\1/')"
    awk -v d="$difference" 'BEGIN { exit !(d < 0.06) }'
}

# menu_after_ms HOLD_F11: milliseconds from the window's appearance to the menu.
menu_after_ms() {
    (cd "$work" && exec "$binary" --mute --scale 1 >/dev/null 2>&1) &
    game_pid=$!
    local wid=""
    while [[ -z "$wid" ]]; do
        wid="$(window_id)"
    done
    local start_ns
    start_ns="$(now_ns)"
    xdotool windowfocus --sync "$wid"
    [[ "$1" == yes ]] && xdotool keydown F11
    until shows_menu "$wid"; do :; done
    local end_ns
    end_ns="$(now_ns)"
    [[ "$1" == yes ]] && xdotool keyup F11
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
    echo $(((end_ns - start_ns) / 1000000))
}

fast_ms="$(menu_after_ms yes)"
normal_ms="$(menu_after_ms no)"
awk -v f="$fast_ms" -v n="$normal_ms" 'BEGIN {
    printf "Window, start to the menu under Xvfb: %.2f s with F11 held, %.2f s without (%.1f times as fast)\n",
           f / 1000, n / 1000, n / f
}'
