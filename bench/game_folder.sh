# Sourced by the window benchmarks: a work folder for the game's files, and
# on exit the game (whose pid is in game_pid) ended and the folder removed.
work="$(mktemp -d)"
game_pid=""
cleanup() {
    [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
