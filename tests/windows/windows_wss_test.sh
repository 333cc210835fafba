#!/usr/bin/env bash
# wss:// of the Windows build under Wine: it trusts what the Windows
# certificate store's trusted roots hold and checks the server's name, as the
# Linux build does with its system's certificates. The server is the Linux
# vornlisk-server behind nginx as its TLS front, with a certificate the test
# makes for localhost and 127.0.0.1.
#  - That certificate not among the store's roots: refused with the Linux
#    build's line ("the certificate of SERVER is not trusted: ...") and
#    status.
#  - The certificate a trusted root of the prefix's store: a Linux game hosts
#    a room through nginx, the Windows game joins it by name, and both play
#    to the end and take the same shot.
#  - A trusted certificate made for another name, reached by name and by
#    address: refused with the Linux build's lines.
#   windows_wss_test.sh LINUX_BINARY LINUX_SERVER_BINARY WINDOWS_FOLDER
#
# Wine's crypt32 builds a prefix's ROOT store from the Unix system's bundle
# of trusted certificates (the first of its known places that holds any:
# /etc/ssl/certs/ca-certificates.crt on Debian), once in every process that
# opens the store: it adds the certificates new there to the prefix's
# registry and drops the ones the bundle no longer has. The runs that trust
# the test's certificates therefore see, in a mount namespace of their own, a
# copy of that bundle with them appended bound over it: the machine's file
# and every other process are left alone, the prefix of windows_test.sh is
# reused (no second wineboot), and the next process without the copy drops
# them from the prefix again (each run makes new certificates anyway).
set -euo pipefail

linux="$(realpath "$1")"
server_binary="$(realpath "$2")"
windows_folder="$(realpath "$3")"
exe="$windows_folder/vornlisk.exe"
export DISPLAY=
# The Linux build's own trust: the system's certificates, whatever the
# caller's environment names.
unset SSL_CERT_FILE SSL_CERT_DIR
source "$(dirname "${BASH_SOURCE[0]}")/../net/net_test_support.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../server/nginx_front_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wine_prefix.sh"
system_bundle=/etc/ssl/certs/ca-certificates.crt
[[ -f $system_bundle ]] || fail "there is no $system_bundle for Wine to read the trusted roots from"
started=$SECONDS

# trusting CERTIFICATE... -- COMMAND...: COMMAND with the system's bundle and
# those certificates where Wine reads the system's trusted roots. As root a
# mount namespace is enough; otherwise a user namespace mounts the copy, and
# one inside it gives the command the caller's own user again (Wine's server
# and prefix are the caller's).
trusting() {
    local bundle="$work/bundle_$RANDOM.pem"
    cp "$system_bundle" "$bundle"
    while [[ $1 != -- ]]; do
        cat "$1" >>"$bundle"
        shift
    done
    shift
    local bind='mount --bind "$1" "$2" && shift 2 && exec "$@"'
    # Wine's server of the prefix started out here if none runs, not in
    # the namespaces, where it would serve every later process.
    wineserver 2>/dev/null || true
    if ((EUID == 0)); then
        unshare --mount sh -c "$bind" sh "$bundle" "$system_bundle" "$@"
    else
        unshare --user --map-root-user --mount sh -c "$bind" sh "$bundle" "$system_bundle" \
            unshare --user --map-user="$(id -u)" --map-group="$(id -g)" "$@"
    fi
}

# run_both NAME LINUX_TRUST WINDOWS_TRUST [options]: the Linux build with
# SSL_CERT_FILE=LINUX_TRUST (its system's certificates if empty) in
# $work/NAME/linux, the exe trusting WINDOWS_TRUST (nothing more than the
# system's if empty) in $work/NAME/windows, each 60 s at the most; their
# stderr (Unix line ends) and status in err and status there.
run_both() {
    local name="$1" linux_trust="$2" windows_trust="$3"
    shift 3
    for side in linux windows; do
        local folder="$work/$name/$side" status=0
        mkdir -p "$folder"
        local program=(env ${linux_trust:+"SSL_CERT_FILE=$linux_trust"} timeout 60 "$linux")
        if [[ $side == windows ]]; then
            program=(timeout 60 wine "$exe")
            [[ -n $windows_trust ]] && program=(trusting "$windows_trust" -- "${program[@]}")
        fi
        (cd "$folder" && "${program[@]}" "$@" >out 2>err) || status=$?
        echo "$status" >"$folder/status"
        sed -i 's/\r$//' "$folder/err"
    done
}

# same_refusal NAME LINE: both builds ended with status 1 and said LINE, a
# regular expression, and the same words.
same_refusal() {
    local side
    for side in linux windows; do
        [[ $(cat "$work/$1/$side/status") == 1 ]] ||
            fail "$1: the $side build ended with $(cat "$work/$1/$side/status"), not 1"
        grep -q "$2" "$work/$1/$side/err" ||
            fail "$1: the $side build said \"$(cat "$work/$1/$side/err")\", not \"$2\""
    done
    cmp -s "$work/$1/linux/err" "$work/$1/windows/err" ||
        fail "$1: the builds said different things: $(cat "$work/$1/linux/err") / $(cat "$work/$1/windows/err")"
}

printf 'wait 60000\n' >"$work/long.txt"
start_nginx_front "$server_binary" || fail "nginx did not start in front of the server"
room="wss://localhost:$nginx_port"
run_both untrusted "" "" --headless --script ../../long.txt --room "$room/untrusted"
same_refusal untrusted "^vornlisk: the certificate of $room is not trusted: "
echo "wss, the test's certificate not in the store: \"$(cat "$work/untrusted/windows/err")\", status 1, as on Linux"

# The certificate trusted on both sides: a room game through nginx, the
# Windows game joining the Linux one by name.
printf 'wait 1500\nshot intro.png\nwait 500\n' >"$work/short.txt"
mkdir -p "$work/tls-host" "$work/tls-joiner"
(cd "$work/tls-host" && SSL_CERT_FILE="$certificate" exec timeout 60 "$linux" --headless --script ../short.txt \
    --room "wss://127.0.0.1:$nginx_port/tls" >out 2>err) &
host_pid=$!
pids+=("$host_pid")
wait_for_line "$work/tls-host/out" "waiting in the room tls" 400 || fail "the Linux host did not wait in its room"
joiner_status=0
(cd "$work/tls-joiner" && trusting "$certificate" -- timeout 60 wine "$exe" --headless --script ../short.txt \
    --room "$room/TLS" >out 2>err) || joiner_status=$?
[[ $joiner_status == 0 ]] || kill "$host_pid" 2>/dev/null || true
status_of "$host_pid"
[[ $status == 0 && $joiner_status == 0 ]] ||
    fail "the room game through nginx ended with $status on the Linux host and $joiner_status on the Windows joiner"
[[ -s "$work/tls-host/intro.png" ]] || fail "the Linux host through nginx took no shot"
cmp -s "$work/tls-host/intro.png" "$work/tls-joiner/intro.png" ||
    fail "the Linux host and the Windows joiner through nginx took different shots"
echo "wss, the test's certificate a trusted root of the prefix: a Linux host and a Windows joiner played to the end"

# A trusted certificate of another name: the name and the address are both
# checked against it.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=elsewhere.invalid \
    -addext subjectAltName=DNS:elsewhere.invalid -keyout "$work/elsewhere_key.pem" \
    -out "$work/elsewhere.pem" 2>/dev/null
start_tls_server elsewhere_server "$work/elsewhere.pem" "$work/elsewhere_key.pem"
for host in localhost 127.0.0.1; do
    run_both "mismatch_$host" "$work/elsewhere.pem" "$work/elsewhere.pem" --headless --script ../../long.txt \
        --room "wss://$host:$tls_port/room"
    same_refusal "mismatch_$host" "^vornlisk: the certificate of wss://$host:$tls_port is not trusted: "
done
echo "wss, a trusted certificate of another name: \"$(cat "$work/mismatch_localhost/windows/err")\" and" \
    "\"$(cat "$work/mismatch_127.0.0.1/windows/err")\", as on Linux"
echo "wss under Wine: $((SECONDS - started)) s"
