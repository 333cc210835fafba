# Shared by the network play tests: a work folder, processes to end, and
# failing with the logs of every side. Sourced; sets work and pids.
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
