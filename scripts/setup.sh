#!/usr/bin/env bash
# Sets up a Debian machine for Vornlisk and builds it.
#   bash scripts/setup.sh play [game options]   installs what the game needs, builds it alone and starts it
#   bash scripts/setup.sh test                  installs the test tools too, builds everything, runs all tests
# Only missing packages are installed (with sudo unless run as root).
set -euo pipefail

# What building and playing the game need.
play_packages=(
    build-essential cmake pkg-config
    libsdl2-dev libadplug-dev libpng-dev zlib1g-dev libenet-dev
    console-setup-linux # the VGA console fonts the glyph tables are made from
)
# What the tests, benchmarks, fuzzing and the package checks need as well.
test_packages=(
    libgtest-dev googletest libbenchmark-dev libgif-dev libstb-dev # libgif-dev, libstb-dev: peers in the GIF tests and benchmarks
    clang libclang-rt-dev xvfb xauth xdotool imagemagick # fuzzing and the window tests
    util-linux valgrind # setpriv and memcheck for the reliability tests
    clang-format # the formatting check of .ci/run
    dpkg-dev file lintian desktop-file-utils appstream # building and checking the Debian package
)

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$repo/build"

usage() {
    echo "usage: bash scripts/setup.sh play [game options] | test" >&2
    exit 2
}

install_missing_packages() {
    local missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if ((${#missing[@]} == 0)); then
        return
    fi
    local as_root=()
    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            echo "setup.sh: missing packages ${missing[*]}; run this as root or install sudo" >&2
            exit 1
        fi
        as_root=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

build_game() {
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNLISK_TESTS=OFF
    cmake --build "$build" --target vornlisk -j "$(nproc)"
}

build_all() {
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNLISK_TESTS=ON
    cmake --build "$build" -j "$(nproc)"
}

(($# >= 1)) || usage
command="$1"
shift
case "$command" in
play)
    install_missing_packages "${play_packages[@]}"
    build_game
    exec "$build/bin/vornlisk" "$@"
    ;;
test)
    (($# == 0)) || usage
    install_missing_packages "${play_packages[@]}" "${test_packages[@]}"
    build_all
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    ;;
*)
    usage
    ;;
esac
