#!/usr/bin/env bash
# Network play through a room of vornlisk-server, all on this machine's
# loopback: headless games that both type the same --room, the first in
# the room hosting.
#  - A whole game: both sides take the same screenshots and record the same
#    script, and one headless run of that recording takes them again.
#  - A third member is refused (exit 2, "the room NAME is full") and leaves
#    the game alone; a server with no room for another room says so (exit 2).
#  - A killed member ends the other with status 1 and "the other player
#    left"; a killed server ends both with status 1 and "the server closed
#    the game: ..." (the times it took are printed, not checked).
#  - Other drive A: files on the joiner: both sides say so and exit 2.
#  - No server at the address: "cannot reach SERVER: ..." and status 1;
#    TLS to a server whose certificate the game does not trust: "the
#    certificate of SERVER is not trusted: ..." and status 1; wss to a
#    server without TLS (vornlisk-server itself, one that answers in HTTP):
#    "cannot reach SERVER: the server did not answer in TLS ..." and status 1.
#  - A stop signal while the server has not yet answered the upgrade gives
#    up at once with one line and status 0.
#  - wss through nginx as the server's TLS front, with the test's own
#    certificate (SSL_CERT_FILE), one side by name and one by address: both
#    play to the end and take the same shot.
#   room_play_test.sh VORNLISK_BINARY VORNLISK_SERVER_BINARY
set -euo pipefail

binary="$(realpath "$1")"
server_binary="$(realpath "$2")"
drive="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/drive_a"
source "$(dirname "${BASH_SOURCE[0]}")/net_test_support.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../server/nginx_front_lib.sh"

# start_member FOLDER SCRIPT ROOM [options]: a game in the room in the
# background; sets member_pid.
start_member() {
    local folder="$work/$1" script="$2" room="$3"
    shift 3
    mkdir -p "$folder"
    (cd "$folder" && exec "$binary" --headless --script "$script" --room "$room" "$@" >out 2>err) &
    member_pid=$!
    pids+=("$member_pid")
}

# expect_line FOLDER TEXT: until the member's stdout holds TEXT (20 s at
# the most).
expect_line() {
    wait_for_line "$work/$1/out" "$2" 400 || fail "$1 did not say \"$2\""
}

# A host waiting in its room, then a joiner: sets host_pid and joiner_pid.
start_pair() {
    local room="$1" host_script="$2" joiner_script="$3"
    shift 3
    start_member "$room-host" "$host_script" "$server/$room" "$@"
    host_pid=$member_pid
    expect_line "$room-host" "waiting in the room $room"
    start_member "$room-joiner" "$joiner_script" "$server/$room" "$@"
    joiner_pid=$member_pid
}

# expect_ending FOLDER STATUS_WANTED TEXT: the member's status and its line.
expect_ending() {
    [[ "$status" == "$2" ]] || fail "$1 ended with status $status, not $2"
    grep -q "$3" "$work/$1/err" || fail "$1 did not say \"$3\""
}

start_server

write_game_script "$work/kaldren.txt" host
write_game_script "$work/bryx.txt" joiner
start_pair whole "$work/kaldren.txt" "$work/bryx.txt" --record session.txt
status_of "$joiner_pid"
joiner_status=$status
status_of "$host_pid"
[[ "$status" == 0 && "$joiner_status" == 0 ]] ||
    fail "a whole game ended with status $status on the host and $joiner_status on the joiner"
grep -q 'joined the room whole' "$work/whole-joiner/out" || fail "the joiner did not say it joined"
check_whole_game whole-host whole-joiner

# A session in the menu for longer than any test runs.
printf 'wait 86400000\nwait 86400000\n' >"$work/long.txt"
start_pair long "$work/long.txt" "$work/long.txt"
expect_line long-host "the other player joined the room"
start_member third "$work/long.txt" "$server/LONG"
status_of "$member_pid"
expect_ending third 2 "the room LONG is full"
kill -0 "$host_pid" 2>/dev/null && kill -0 "$joiner_pid" 2>/dev/null || fail "a third member ended the game"
[[ ! -s "$work/long-host/err" && ! -s "$work/long-joiner/err" ]] || fail "a third member disturbed the game"
echo "a third member was refused; the game went on"

kill -9 "$joiner_pid"
killed_at=$(date +%s%N)
status_of "$host_pid"
echo "killed joiner: the host ended after $((($(date +%s%N) - killed_at) / 1000000)) ms"
expect_ending long-host 1 "the other player left"

start_pair killed "$work/long.txt" "$work/long.txt"
expect_line killed-host "the other player joined the room"
kill -9 "$server_pid"
killed_at=$(date +%s%N)
for side in host joiner; do
    pid_name="${side}_pid"
    status_of "${!pid_name}"
    echo "killed server: the $side ended after $((($(date +%s%N) - killed_at) / 1000000)) ms"
    expect_ending "killed-$side" 1 "the server closed the game: "
done

start_server --max-rooms 1
make_other_drive
start_member drive-host "$work/long.txt" "$server/drive"
host_pid=$member_pid
expect_line drive-host "waiting in the room drive"
start_member drive-joiner "$work/long.txt" "$server/drive" --drive-a "$work/other_drive"
joiner_pid=$member_pid
status_of "$joiner_pid"
expect_ending drive-joiner 2 "drive A: files differ"
status_of "$host_pid"
[[ "$status" == 2 ]] || fail "the host ended with status $status after other drive A: files, not 2"
[[ $(wc -l <"$work/drive-joiner/err") == 1 ]] || fail "the joiner said more than one line of other drive A: files"
echo "other drive A: files: the joiner said so and exited 2"

start_member alone "$work/long.txt" "$server/alone"
expect_line alone "waiting in the room alone"
start_member no_room_left "$work/long.txt" "$server/another"
status_of "$member_pid"
expect_ending no_room_left 2 "the server is full"
echo "a server with no room for another room: said so, status 2"

# wss to servers that do not speak TLS: ours closes at the greeting, the
# other answers it in HTTP.
mkdir -p "$work/http"
python3 -c '
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept(); c.recv(1000); c.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")' \
    >"$work/http/out" &
pids+=($!)
for _ in $(seq 200); do [[ -s "$work/http/out" ]] && break; sleep 0.05; done
for plain in "$server" "127.0.0.1:$(head -1 "$work/http/out")"; do
    start_member plain_tls "$work/long.txt" "wss://$plain/plain"
    status_of "$member_pid"
    expect_ending plain_tls 1 \
        "^vornlisk: cannot reach wss://$plain: the server did not answer in TLS (is it a ws:// server?)$"
done
echo "wss to a server without TLS: said so, status 1"

kill -9 "$server_pid"
start_member nowhere "$work/long.txt" "$server/nowhere"
status_of "$member_pid"
expect_ending nowhere 1 "cannot reach $server: "

# A server that takes the connection and never answers the upgrade: a stop
# signal gives up the wait at once (one line, status 0).
mkdir -p "$work/mute"
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
print("port", s.getsockname()[1], flush=True)
c, _ = s.accept(); print("accepted", flush=True); time.sleep(60)' >"$work/mute/out" &
pids+=($!)
start_member mute_member "$work/long.txt" "127.0.0.1:$(wait_for_port "$work/mute/out" port)/mute"
wait_for_line "$work/mute/out" accepted || true
kill -TERM "$member_pid"
status_of "$member_pid"
[[ "$status" == 0 ]] || fail "a stop signal during the upgrade ended with status $status, not 0"
grep -q 'stopped waiting for the other player' "$work/mute_member/out" || fail "the given-up wait said nothing"
echo "a stop signal during the upgrade gave up at once"

# A TLS server with a certificate of its own that the game is not told to
# trust (SSL_CERT_FILE names another one).
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext subjectAltName=DNS:localhost \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=other -keyout "$work/other_key.pem" \
    -out "$work/other_cert.pem" 2>/dev/null
start_tls_server tls "$work/cert.pem" "$work/key.pem"
SSL_CERT_FILE="$work/other_cert.pem" start_member untrusted "$work/long.txt" "wss://localhost:$tls_port/room"
status_of "$member_pid"
expect_ending untrusted 1 "the certificate of wss://localhost:$tls_port is not trusted: "
echo "no server, an untrusted certificate: said so, status 1"

start_nginx_front "$server_binary" || fail "nginx did not start in front of the server"
printf 'wait 3000\nshot intro.png\nwait 1000\n' >"$work/short.txt"
SSL_CERT_FILE="$certificate" start_member tls-host "$work/short.txt" "wss://localhost:$nginx_port/tls"
host_pid=$member_pid
expect_line tls-host "waiting in the room tls"
SSL_CERT_FILE="$certificate" start_member tls-joiner "$work/short.txt" "wss://127.0.0.1:$nginx_port/TLS"
joiner_pid=$member_pid
for side in host joiner; do
    pid_name="${side}_pid"
    status_of "${!pid_name}"
    [[ "$status" == 0 ]] || fail "the $side through nginx ended with status $status"
done
[[ -s "$work/tls-host/intro.png" ]] || fail "the host through nginx took no shot"
cmp -s "$work/tls-host/intro.png" "$work/tls-joiner/intro.png" || fail "the two sides through nginx differ"
echo "wss through nginx: both played to the end"
