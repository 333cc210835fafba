# Shared by the network play tests: a work folder, processes to end,
# failing with the logs of every side, and the script of a whole game.
# Sourced; sets work and pids.
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*/err "$work"/*/out; do
        [[ -s "$log" ]] && { echo "--- $log" >&2; tail -20 "$log" >&2; }
    done
    exit 1
}

# write_game_script FILE SIDE: a whole game (intro, menu, a duel to its end,
# game over, the menu again, farewell) with the shots menu.png, duel.png,
# game_over.png and farewell.png. SIDE "host" presses KALDREN's keys and
# works the menu, "joiner" BRYX's keys at the same virtual times (each also
# presses one key of the other set, which acts for its own mage); "alone"
# plays both mages on one machine.
write_game_script() {
    local file="$1" side="$2" casts=400
    {
        echo "wait 14000"
        echo "shot menu.png"
        if [[ $side == joiner ]]; then
            echo "wait 40"
            echo "key Up"
        else
            echo "mouse 300 90 1"; echo "wait 20"; echo "mouse 300 90 0"; echo "wait 20"
            [[ $side == host ]] && echo "key 4"
        fi
        for ((i = 0; i < casts; ++i)); do
            [[ $side == joiner ]] || echo "key z"
            [[ $side == host ]] || echo "key 5"
            [[ $i == 20 ]] && echo "shot duel.png"
            echo "wait 100"
        done
        echo "wait 3000"
        echo "shot game_over.png"
        if [[ $side == joiner ]]; then
            echo "wait 17020"
        else
            echo "key Escape"; echo "key Enter"
            echo "wait 14000"
            echo "mouse 300 150 1"; echo "wait 20"; echo "mouse 300 150 0"; echo "wait 3000"
        fi
        echo "shot farewell.png"
        [[ $side == joiner ]] || echo "key Space"
        echo "wait 3000"
    } >"$file"
}
