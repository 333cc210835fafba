# Shared by the network play tests: a work folder, processes to end,
# failing with the logs of every side, waiting for what a program in the
# background says, the script of a whole game and its checks, a room
# server, a TLS server of openssl's. Sourced; sets work and pids; uses
# binary, drive and server_binary.
work="$(mktemp -d)"
pids=()
cleanup() {
    # SIGTERM first: nginx's master ends its workers, which SIGKILL would
    # leave holding the test's output open.
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    sleep 0.3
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

# wait_for_line FILE TEXT [LOOKS]: until FILE (which may not be there yet)
# holds a line with TEXT, a regular expression; LOOKS looks 0.05 s apart,
# 200 (10 s) unless given. Fails (status 1) if it never does.
wait_for_line() {
    for _ in $(seq "${3:-200}"); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

# wait_for_port FILE TEXT: the port a program in the background says in
# FILE, the number after TEXT (a regular expression) and a blank if any;
# nothing if it says none in 10 s.
wait_for_port() {
    local port=""
    for _ in $(seq 200); do
        port=$(sed -nE "s/.*$2 ?([0-9]+).*/\1/p" "$1" 2>/dev/null | head -1) || true
        [[ -n "$port" ]] && break
        sleep 0.05
    done
    echo "$port"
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

# start_tls_server FOLDER CERTIFICATE KEY: openssl s_server in the
# background on a free loopback port, with that certificate, its output in
# $work/FOLDER; sets tls_port.
start_tls_server() {
    mkdir -p "$work/$1"
    openssl s_server -accept 127.0.0.1:0 -cert "$2" -key "$3" -www >"$work/$1/out" 2>"$work/$1/err" </dev/null &
    pids+=($!)
    tls_port=$(wait_for_port "$work/$1/out" 'ACCEPT .*:')
    [[ -n "$tls_port" ]] || fail "openssl s_server did not say its port"
}

# status_of PID: sets status to its exit status (in this shell, whose
# child it is).
status_of() {
    status=0
    wait "$1" || status=$?
}

# check_whole_game HOST_FOLDER JOINER_FOLDER: after the whole game of
# write_game_script both sides took the same shots and recorded the same
# script, and a headless run of that recording takes the same shots again.
check_whole_game() {
    local host="$work/$1" joiner="$work/$2" replay="$work/$1-replay" shot
    local shots=(menu.png duel.png game_over.png farewell.png)
    for shot in "${shots[@]}"; do
        [[ -s "$host/$shot" ]] || fail "the host did not take $shot"
        cmp -s "$host/$shot" "$joiner/$shot" || fail "$shot differs between host and joiner"
    done
    cmp -s "$host/menu.png" "$host/duel.png" && fail "the duel shot shows the menu"
    cmp -s "$host/session.txt" "$joiner/session.txt" || fail "the two recordings differ"
    grep -q '^key 8$' "$host/session.txt" || fail "the joiner's Up did not become BRYX's 8"
    grep -q '^key Left$' "$host/session.txt" || fail "the host's 4 did not become KALDREN's Left"
    mkdir -p "$replay"
    (cd "$replay" && "$binary" --headless --script "$host/session.txt" >out 2>err) ||
        fail "the recording did not replay to a normal ending"
    for shot in "${shots[@]}"; do
        cmp -s "$host/$shot" "$replay/$shot" || fail "$shot differs between the game and its replay"
    done
    echo "whole game: both sides and the replay took the same ${#shots[@]} shots"
}

# make_other_drive: $work/other_drive, the bundled sprites with one byte of
# one sprite changed.
make_other_drive() {
    cp -r "$drive" "$work/other_drive"
    chmod -R u+w "$work/other_drive"
    printf 'X' | dd of="$work/other_drive/Spell1.gif" bs=1 seek=20 conv=notrunc status=none
}

# start_server [options]: a server on a free loopback port in the
# background; sets server_pid and server (its address).
start_server() {
    mkdir -p "$work/server"
    "$server_binary" --listen 127.0.0.1:0 "$@" >"$work/server/out" 2>"$work/server/err" &
    server_pid=$!
    pids+=("$server_pid")
    local port
    port=$(wait_for_port "$work/server/err" 'listening on 127\.0\.0\.1 port')
    [[ -n "$port" ]] || fail "the server did not say its port"
    server="127.0.0.1:$port"
}
