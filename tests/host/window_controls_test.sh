#!/usr/bin/env bash
# Two players at one keyboard in the real window under Xvfb: held keys of
# both repeat together, "last-key" repeats only the last, BRYX's number row
# works on a French (AZERTY) layout, a binding from the settings file takes
# effect while a bad line of it warns, and a key held when the duel ends
# types nothing into the play-again question.
#   window_controls_test.sh VORNLISK_BINARY
set -euo pipefail

binary="$(realpath "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/window_test_lib.sh"
cd "$work"

# The recorded keys as "virtual-ms name", one a line.
key_times() { awk '/^wait /{ t += $2 } /^key /{ print t, $2 }' window/session.txt; }
count_keys() { key_times | awk -v k="$1" '$2 == k' | wc -l; }

# A held key's recorded presses: the press, the first repeat 500 ms later,
# then one every 91.7 ms (10.9 a second), each at a whole millisecond.
check_repeats() {
    local name="$1" least="$2"
    key_times | awk -v k="$name" -v least="$least" '
        $2 == k { if (n > 0) gap[n] = $1 - last; last = $1; n++ }
        END {
            if (n < least + 1) { printf "%s: %d repeats, expected at least %d\n", k, n - 1, least; exit 1 }
            if (gap[1] < 499 || gap[1] > 502) { printf "%s: first repeat after %d ms\n", k, gap[1]; exit 1 }
            for (i = 2; i < n; i++)
                if (gap[i] < 91 || gap[i] > 93) { printf "%s: repeat %d after %d ms\n", k, i, gap[i]; exit 1 }
        }' || fail "the repeats of $name are not the PC's timing"
}

# The duel with KALDREN moved right and BRYX moved by key as often as the
# recording says, drawn headless: the window's duel must look the same.
duel_script() {
    printf 'wait 60000\nmouse 300 90 1\nwait 100\nmouse 300 90 0\nwait 8000\n'
}
expected_duel() {
    local out="$1"
    shift
    {
        duel_script
        for pair in "$@"; do
            for _ in $(seq "$(count_keys "${pair%%=*}")"); do printf 'key %s\nwait 5\n' "${pair#*=}"; done
        done
        printf 'wait 500\nshot %s\n' "$out"
    } >expected_script.txt
    "$binary" --headless --script expected_script.txt >/dev/null
}

start_duel() {
    start_window --record session.txt "$@"
    wait_for_picture title.png 640x350 "the title screen"
    # Picture point (300, 90) of 640x350 in the 1280x960 window: New Game.
    xdotool mousemove --window "$(window_id)" 601 248 click 1
    wait_for_picture duel.png 320x200 "the duel"
}

end_session() {
    kill -s TERM "$game_pid"
    expect_exit 0
}

printf 'wait 60000\nshot title.png\n' >title_script.txt
"$binary" --headless --script title_script.txt >/dev/null
{
    duel_script
    printf 'shot duel.png\n'
} >duel_script.txt
"$binary" --headless --script duel_script.txt >/dev/null

echo "both players hold their keys: both mages move, each key on its own timing"
start_duel
xdotool keydown Right
sleep 0.8
xdotool keydown 4
sleep 1.2
xdotool keyup Right
sleep 0.3
xdotool keyup 4
sleep 0.3
shot="$(take_shot)"
end_session
check_repeats Right 6
check_repeats 4 6
first_4=$(key_times | awk '$2 == "4" { print $1; exit }')
right_after=$(key_times | awk -v t="$first_4" '$2 == "Right" && $1 > t' | wc -l)
((right_after >= 6)) || fail "KALDREN's Right repeated only $right_after times while BRYX held 4"
expected_duel both.png Right=Right 4=4
cmp -s "window/$shot" both.png || fail "the mages do not stand where their recorded keys put them"

echo "key_repeat = \"last-key\": only the key pressed last repeats"
rm -rf window
mkdir -p config/vornlisk
printf '[keyboard]\nkey_repeat = "last-key"\n' >config/vornlisk/vornlisk.toml
start_duel
xdotool keydown Right
sleep 0.8
xdotool keydown 4
sleep 1.2
xdotool keyup 4
sleep 0.3
xdotool keyup Right
sleep 0.3
shot="$(take_shot)"
end_session
[[ ! -s window/err.txt ]] || fail "the settings file gave warnings: $(cat window/err.txt)"
check_repeats 4 6
first_4=$(key_times | awk '$2 == "4" { print $1; exit }')
right_after=$(key_times | awk -v t="$first_4" '$2 == "Right" && $1 > t' | wc -l)
((right_after == 0)) || fail "Right repeated $right_after times after 4 was pressed"
(($(count_keys Right) >= 2)) || fail "Right did not repeat before 4 was pressed"
expected_duel last_key.png Right=Right 4=4
cmp -s "window/$shot" last_key.png || fail "the mages do not stand where their recorded keys put them"

echo "AZERTY: BRYX's number row by position; a binding from --config; a bad line warns"
rm -rf window config
setxkbmap fr
cat >my_settings.toml <<'TOML'
[duel_keys]
kaldren_right = ["D"]
[sound]
volume = 200
TOML
start_duel --config "$work/my_settings.toml"
grep -qx "vornlisk: $work/my_settings.toml line 4: sound.volume: needs a whole number from 0 to 100; it keeps its default" \
    window/err.txt || fail "no warning naming line 4: $(cat window/err.txt)"
(($(wc -l <window/err.txt) == 1)) || fail "more than one warning: $(cat window/err.txt)"
# On AZERTY the number row's 8 key types "_" and its 2 key "é".
xdotool keydown d keydown underscore
sleep 1.2
xdotool keyup d keyup underscore
xdotool key eacute
sleep 0.3
shot="$(take_shot)"
end_session
setxkbmap us
check_repeats Right 4
check_repeats 8 4
(($(count_keys 2) == 1)) || fail "the number row's 2 key on AZERTY gave $(count_keys 2) presses of 2"
! grep -q '^key [_d]$' window/session.txt || fail "the typed characters reached the duel: $(grep '^key [_d]$' window/session.txt)"
expected_duel azerty.png Right=Right 8=8 2=2
cmp -s "window/$shot" azerty.png || fail "the mages do not stand where their recorded keys put them"

echo "Z held until the duel ends: the play-again question stays empty"
rm -rf window
start_duel --speed 400
xdotool keydown z
game_over=""
for _ in $(seq 120); do
    shot="$(take_shot)"
    if [[ "$(identify -format '%wx%h' "window/$shot")" == 640x350 ]]; then
        game_over="$shot"
        break
    fi
    sleep 0.5
done
[[ -n "$game_over" ]] || fail "the duel did not end"
# Still held for a while on the question: it must type nothing.
sleep 1.5
xdotool keyup z
xdotool type n
xdotool key Return
# "n" alone declines: the farewell, which any key ends. "zz...n" would be a
# yes and start the game again.
for _ in $(seq 30); do
    kill -0 "$game_pid" 2>/dev/null || break
    xdotool key space 2>/dev/null || true
    sleep 1
done
kill -0 "$game_pid" 2>/dev/null && fail "the answer was not n alone: the game started again"
expect_exit 0
last_z=$(key_times | awk '$2 == "z" { t = $1 } END { print t }')
n_at=$(key_times | awk '$2 == "n" { print $1; exit }')
((n_at - last_z >= 1500)) || fail "z was still typed ${n_at}-${last_z} ms before the answer"

echo "window controls test passed"
