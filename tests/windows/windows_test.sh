#!/usr/bin/env bash
# The Windows build under Wine, against the Linux build of the same sources:
#  - a whole headless game gives the same screenshots and the same WAV file;
#  - a missing drive_a\ and a bad option give the same messages (with the
#    Windows path) and the same exit statuses;
#  - shots named ..\x.png, C:x.png, NUL.png or through a link are refused
#    with the Linux build's words;
#  - the game runs from a folder whose name has blanks and non-ASCII letters,
#    with its script and shots folder named so too;
#  - a Linux host and a joiner under Wine play one game over loopback to the
#    same screenshots.
#   windows_test.sh LINUX_BINARY WINDOWS_FOLDER
# WINDOWS_FOLDER is the unpacked zip (vornlisk.exe and drive_a\); Wine's
# prefix is as wine_prefix.sh sets it up.
set -euo pipefail

linux="$(realpath "$1")"
windows_folder="$(realpath "$2")"
exe="$windows_folder/vornlisk.exe"
# No window of Wine's own (its desktop, its tray) for these runs.
export DISPLAY=
source "$(dirname "${BASH_SOURCE[0]}")/../net/net_test_support.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wine_prefix.sh"
started=$(date +%s%N)
wine "$exe" --version >"$work/version" || fail "vornlisk.exe --version failed"
echo "wine: vornlisk.exe --version took $((($(date +%s%N) - started) / 1000000)) ms"
grep -q '^vornlisk ' "$work/version" || fail "vornlisk.exe --version said $(cat "$work/version")"

# run_both NAME [options]: the Linux binary in $work/NAME/linux and the exe in
# $work/NAME/windows, each from that folder; their stdout, stderr (line ends
# made Unix ones) and exit status in out, err and status there.
run_both() {
    local name="$1"
    shift
    for side in linux windows; do
        local folder="$work/$name/$side"
        mkdir -p "$folder"
        local program=("$linux")
        [[ $side == windows ]] && program=(wine "$exe")
        local status=0
        (cd "$folder" && "${program[@]}" "$@" >out 2>err) || status=$?
        echo "$status" >"$folder/status"
        sed -i 's/\r$//' "$folder/out" "$folder/err"
    done
}

write_game_script "$work/game.txt" alone
run_both game --headless --script ../../game.txt --audio-out game.wav
for side in linux windows; do
    [[ $(cat "$work/game/$side/status") == 0 ]] || fail "the $side build ended the game with $(cat "$work/game/$side/status")"
done
for file in menu.png duel.png game_over.png farewell.png game.wav; do
    [[ -s "$work/game/linux/$file" ]] || fail "the Linux build wrote no $file"
    cmp -s "$work/game/linux/$file" "$work/game/windows/$file" || fail "$file differs between Linux and Windows"
done
cmp -s "$work/game/linux/menu.png" "$work/game/linux/duel.png" && fail "the duel shot shows the menu"
echo "whole game: the same four screenshots and the same sound"

# same_ending NAME: both builds said the same (paths aside) and ended alike.
same_ending() {
    local linux_status windows_status
    linux_status=$(cat "$work/$1/linux/status")
    windows_status=$(cat "$work/$1/windows/status")
    [[ "$linux_status" == "$windows_status" ]] ||
        fail "$1: the Linux build ended with $linux_status, the Windows build with $windows_status"
    [[ -s "$work/$1/linux/err" ]] || fail "$1: the Linux build said nothing"
    cmp -s "$work/$1/linux/err" "$work/$1/windows/err" ||
        fail "$1: the builds said different things: $(cat "$work/$1/linux/err") / $(cat "$work/$1/windows/err")"
}

# Without its drive A: folder: the Linux binary alone in a bin/ folder, the
# exe alone in its folder.
mkdir -p "$work/bare/bin" "$work/bare_windows"
cp "$linux" "$work/bare/bin/vornlisk"
cp "$exe" "$work/bare_windows/vornlisk.exe"
linux="$work/bare/bin/vornlisk" exe="$work/bare_windows/vornlisk.exe" run_both no_drive --headless --script ../../game.txt
sed -i "s|$work/bare/share/vornlisk/drive_a|FOLDER|" "$work/no_drive/linux/err"
windows_drive="Z:${work//\//\\}\\bare_windows\\drive_a"
sed -i "s|${windows_drive//\\/\\\\}|FOLDER|" "$work/no_drive/windows/err"
same_ending no_drive
echo "no drive_a: both said \"$(cat "$work/no_drive/windows/err")\" and ended with $(cat "$work/no_drive/windows/status")"

run_both bad_option --scale 0
same_ending bad_option
run_both unknown_option --headles
same_ending unknown_option
echo "bad options: the same messages and exit status $(cat "$work/bad_option/windows/status")"

# The settings file: %APPDATA%\vornlisk\vornlisk.toml, the same defaults
# as the Linux build writes; a second --write-config leaves it alone, as on
# Linux.
appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming"
rm -rf "$appdata/vornlisk"
for round in first second; do
    XDG_CONFIG_HOME="$work/linux_config" run_both "config_$round" --write-config
done
settings_line="$(tr -d '\r' <"$work/config_first/windows/out")"
[[ "$settings_line" == 'C:\users\'"$(id -un)"'\AppData\Roaming\vornlisk\vornlisk.toml' ]] ||
    fail "--write-config wrote to \"$settings_line\", not %APPDATA%\\vornlisk\\vornlisk.toml"
cmp -s "$appdata/vornlisk/vornlisk.toml" "$work/linux_config/vornlisk/vornlisk.toml" ||
    fail "the Windows build's default settings differ from the Linux build's"
sed -i "s|$work/linux_config/vornlisk/vornlisk.toml|FILE|" "$work/config_second/linux/err"
sed -i 's|C:\\users\\[^ ]*\\vornlisk.toml|FILE|' "$work/config_second/windows/err"
same_ending config_second
echo "settings: %APPDATA%\\vornlisk\\vornlisk.toml, the same defaults; an existing file is left alone (exit 2)"

# Shots that would leave the folder, or name what Windows does not keep as a
# file in it.
mkdir -p "$work/outside"
for name in '..\x.png' 'C:x.png' 'NUL.png' 'sub\..\..\x.png' 'link/x.png'; do
    printf 'shot %s\n' "$name" >"$work/shot.txt"
    rm -rf "$work/shot"
    mkdir -p "$work/shot/linux" "$work/shot/windows"
    ln -s "$work/outside" "$work/shot/linux/link"
    ln -s "$work/outside" "$work/shot/windows/link"
    run_both shot --headless --script ../../shot.txt
    same_ending shot
    [[ $(cat "$work/shot/windows/status") == 2 ]] || fail "shot $name was not refused"
    [[ -z "$(ls -A "$work/outside")" ]] || fail "shot $name was written outside"
done
echo "shots ..\\x.png, C:x.png, NUL.png and through a link: refused as on Linux"

# Blanks and letters beyond ASCII in every name the player gives.
place="$work/Zoë's games/Vornlisk ø"
mkdir -p "$place" "$work/Jörg Løvås/bilder é"
cp -r "$windows_folder/." "$place/"
cp "$work/game.txt" "$work/Jörg Løvås/partie à deux.txt"
(cd "$work/Jörg Løvås" && wine "$place/vornlisk.exe" --headless --script "partie à deux.txt" --shots "bilder é" \
    --audio-out "son ü.wav" >out 2>err) || fail "the game in a folder of such names failed: $(cat "$work/Jörg Løvås/err")"
for file in "bilder é/menu.png" "bilder é/farewell.png" "son ü.wav"; do
    cmp -s "$work/Jörg Løvås/$file" "$work/game/linux/$(basename "${file/son ü/game}")" ||
        fail "$file differs from the Linux build's"
done
echo "names with blanks and non-ASCII letters: the same game"

# Network play: the Linux build hosts, the Windows build joins.
write_game_script "$work/kaldren.txt" host
write_game_script "$work/bryx.txt" joiner

# start_linux_host FOLDER [options]: the Linux build in the background in
# $work/FOLDER, playing the host's side of the whole game; sets host_pid.
start_linux_host() {
    local folder="$work/$1"
    shift
    mkdir -p "$folder"
    (cd "$folder" && exec "$linux" --headless --script ../kaldren.txt "$@" >out 2>err) &
    host_pid=$!
    pids+=("$host_pid")
}

# windows_joiner_plays GAME WHERE HOST_FOLDER JOINER_FOLDER [options]: the
# Windows build joins the game of the Linux host started in HOST_FOLDER
# with those options, and both end normally with the same shots. GAME and
# WHERE name the game in the messages: "network" and "", or "room" and
# " in the room".
windows_joiner_plays() {
    local game="$1" where="$2" host="$work/$3" joiner="$work/$4"
    shift 4
    mkdir -p "$joiner"
    local joiner_status=0
    (cd "$joiner" && wine "$exe" --headless --script ../bryx.txt "$@" >out 2>err) || joiner_status=$?
    # A joiner that failed leaves the host waiting for one.
    [[ $joiner_status == 0 ]] || kill "$host_pid" 2>/dev/null || true
    local host_status=0
    wait "$host_pid" || host_status=$?
    [[ $host_status == 0 && $joiner_status == 0 ]] ||
        fail "the $game game ended with $host_status on the Linux host and $joiner_status on the Windows joiner"
    for shot in menu.png duel.png game_over.png farewell.png; do
        [[ -s "$host/$shot" ]] || fail "the Linux host$where took no $shot"
        cmp -s "$host/$shot" "$joiner/$shot" ||
            fail "$shot differs between the Linux host and the Windows joiner$where"
    done
}

start_linux_host host --host 127.0.0.1:0
port=$(wait_for_port "$work/host/out" 'waiting for the other player on port')
[[ -n "$port" ]] || fail "the Linux host did not say its port"
windows_joiner_plays network "" host joiner --join "127.0.0.1:$port"
echo "network play: a Linux host and a Windows joiner took the same shots"

# The room server under Wine: its options, its site's files (and nothing
# through a link out of the folder) and a room's WebSocket upgrade.
server_exe="$windows_folder/vornlisk-server.exe"
linux_server="$(dirname "$linux")/vornlisk-server"
if [[ -x "$linux_server" ]]; then
    linux="$linux_server" exe="$server_exe" run_both server_option --max-rooms none
    same_ending server_option
    echo "room server: a bad option gives the same message and exit status $(cat "$work/server_option/windows/status")"
fi
mkdir -p "$work/site" "$work/server"
printf '<!doctype html><title>Vornlisk</title>\n' >"$work/site/index.html"
mkdir -p "$work/outside_site"
printf 'secret\n' >"$work/outside_site/secret.txt"
ln -s "$work/outside_site/secret.txt" "$work/site/secret.txt"
ln -s "$work/outside_site" "$work/site/linked"
(cd "$work/server" && exec wine "$server_exe" --listen 127.0.0.1:0 --site ../site >out 2>err) &
server_pid=$!
pids+=("$server_pid")
server_port=$(wait_for_port "$work/server/err" 'listening on 127\.0\.0\.1 port')
[[ -n "$server_port" ]] || fail "vornlisk-server.exe did not say its port"
# request TEXT: the server's whole answer to one request on its own connection.
request() {
    exec 3<>"/dev/tcp/127.0.0.1/$server_port"
    printf '%s' "$1" >&3
    timeout 3 cat <&3 || true
    exec 3<&-
}
answer="$(request $'GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n')"
[[ "$answer" == "HTTP/1.1 200 OK"* && "$answer" == *"<title>Vornlisk</title>"* ]] ||
    fail "vornlisk-server.exe did not serve index.html: $answer"
for target in /secret.txt /linked/secret.txt; do
    answer="$(request "GET $target HTTP/1.1"$'\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n')"
    [[ "$answer" == "HTTP/1.1 404"* && "$answer" != *secret* ]] ||
        fail "vornlisk-server.exe served $target through a link out of its site: $answer"
done
answer="$(request $'GET /room/windows-test HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: vornlisk-room-1\r\n\r\n' | head -c 200)"
[[ "$answer" == "HTTP/1.1 101"* && "$answer" == *"s3pPLMBiTxaQ9kYGzzhZRbK+xOo="* ]] ||
    fail "vornlisk-server.exe did not take a room's WebSocket upgrade: $answer"
echo "room server: vornlisk-server.exe serves its site, nothing through a link out of it, and upgrades a room"
kill "$server_pid" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true

# A room on the Linux build's room server: the Linux game hosts, the Windows
# game joins through the room's WebSocket link.
if [[ -x "$linux_server" ]]; then
    mkdir -p "$work/room_server"
    "$linux_server" --listen 127.0.0.1:0 >"$work/room_server/out" 2>"$work/room_server/err" &
    room_server_pid=$!
    pids+=("$room_server_pid")
    room_port=$(wait_for_port "$work/room_server/err" 'listening on 127\.0\.0\.1 port')
    [[ -n "$room_port" ]] || fail "the Linux room server did not say its port"
    room="127.0.0.1:$room_port/windows-room"
    start_linux_host room_host --room "$room"
    wait_for_line "$work/room_host/out" 'waiting in the room' || true
    windows_joiner_plays room " in the room" room_host room_joiner --room "$room"
    kill "$room_server_pid" 2>/dev/null || true
    wait "$room_server_pid" 2>/dev/null || true
    echo "room play: a Linux host and a Windows joiner through the room server took the same shots"
fi
