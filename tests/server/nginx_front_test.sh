#!/usr/bin/env bash
# vornlisk-server behind nginx with TLS (packaging/nginx-vornlisk.conf): an
# upgrade to a room through https is answered by the server with its
# protocol and its first message, the page is served through it, and the
# server logs the client by the address nginx forwards.
#   bash tests/server/nginx_front_test.sh BUILD/bin/vornlisk-server
set -euo pipefail
server_binary="$1"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in "$work/server.log" "$work"/nginx/logs/error.log "$work"/nginx/nginx.err; do
        [[ -s "$log" ]] && { echo "--- $log" >&2; tail -20 "$log" >&2; }
    done
    exit 1
}
source "$(dirname "${BASH_SOURCE[0]}")/nginx_front_lib.sh"

mkdir -p "$work/site"
echo '<title>Vornlisk</title>' >"$work/site/index.html"
start_nginx_front "$server_binary" --site "$work/site" || fail "the server and nginx did not start"

# The page, over TLS with the test's certificate.
page=$(curl --silent --show-error --cacert "$certificate" "https://localhost:$nginx_port/?room=abc") ||
    fail "no page through nginx"
[[ $page == '<title>Vornlisk</title>' ]] || fail "the page through nginx is \"$page\""

# An upgrade to a room, from another loopback address (another player's
# machine): curl knows no WebSocket, so it shows the answer's head and the
# bytes after it (the server's "host", a text frame) until its time is up.
curl --silent --http1.1 --include --max-time 3 --cacert "$certificate" --interface 127.0.0.5 \
    -H "Connection: Upgrade" -H "Upgrade: websocket" -H "Sec-WebSocket-Version: 13" \
    -H "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==" -H "Sec-WebSocket-Protocol: vornlisk-room-1" \
    "https://localhost:$nginx_port/room/Through-Nginx" >"$work/upgrade.out" || true
tr -d '\r' <"$work/upgrade.out" >"$work/upgrade.txt"
grep -q '^HTTP/1.1 101' "$work/upgrade.txt" || fail "no upgrade through nginx: $(head -3 "$work/upgrade.txt")"
grep -qi '^sec-websocket-protocol: vornlisk-room-1$' "$work/upgrade.txt" || fail "the answer names no protocol"
grep -q "$(printf '\x81\x04host')" "$work/upgrade.txt" || fail "the server's first message did not come through"
grep -q 'opened by 127.0.0.5' "$work/server.log" || fail "the room was not logged by the forwarded address"
echo "nginx front: the page and a room's upgrade through TLS, the client logged by its forwarded address"
