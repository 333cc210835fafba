#!/usr/bin/env bash
# Sets up a Debian machine for Vornlisk and builds it.
#   bash scripts/setup.sh play [game options]   installs what the game needs, builds it alone and starts it
#   bash scripts/setup.sh test                  installs the test tools too, builds everything, runs all tests
#   bash scripts/setup.sh web                   installs the web toolchain, builds the page and serves it
#   bash scripts/setup.sh web-test              builds the page and the game and tests the page in Chromium
#   bash scripts/setup.sh windows               builds the Windows zip (build-windows/vornlisk-VERSION-windows-x64.zip)
#   bash scripts/setup.sh windows-test          builds the zip and the game and tests the zip under Wine (and Xvfb)
# Only missing packages are installed (with sudo unless run as root).
set -euo pipefail

# What building and playing the game need.
play_packages=(
    build-essential cmake pkg-config
    libsdl2-dev libtoml11-dev libadplug-dev libpng-dev zlib1g-dev libenet-dev # libtoml11-dev: the window's settings file
    libboost-dev libssl-dev # Boost.Beast and Boost.Asio (header-only): vornlisk-server and the game's room link; OpenSSL for wss
    console-setup-linux # the VGA console fonts the glyph tables are made from
)
# What the tests, benchmarks, fuzzing and the package checks need as well.
test_packages=(
    libgtest-dev googletest libbenchmark-dev libgif-dev libstb-dev # libgif-dev, libstb-dev: peers in the GIF tests and benchmarks
    clang libclang-rt-dev xvfb xauth xdotool x11-utils imagemagick openbox # fuzzing and the window tests (x11-utils: xwininfo; openbox: a window manager for full screen)
    libxtst-dev # XTest keys of the key-to-picture benchmark
    x11-xkb-utils xkb-data # setxkbmap: the window tests play on a French layout too
    util-linux valgrind # setpriv and memcheck for the reliability tests
    iproute2 nftables vde-switch vde-wirefilter bc # namespaces, loss, delay and sums of bench/network_play.sh
    nginx openssl curl python3 # the room server behind nginx as its TLS front, with a certificate the test makes (python3: a free port for it)
    clang-format # the formatting check of .ci/run
    dpkg-dev file lintian desktop-file-utils appstream man-db # building and checking the Debian package and its manual page
)
# The page: Debian's WebAssembly toolchain (it brings Node.js and Python).
web_packages=(emscripten)
# Its tests: Debian's Chromium, driven from Node.js by puppeteer-core
# (tests/web/package.json, from npm).
browser_test_packages=(chromium)
# The Windows zip: Debian's cross compiler (of mingw-w64, only the 64-bit
# C and C++ compilers of the POSIX thread model that the toolchain file
# names, not the 32-bit ones: a fresh machine unpacks 0.8 GB less), its zlib,
# dpkg-parsechangelog for the versions of the source packages the other
# libraries are built from, and the Boost headers of the room server; Wine to
# test the zip.
windows_packages=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev
    libboost1.74-dev libssl-dev)
windows_test_packages=(wine wine64 ca-certificates) # ca-certificates: the bundle Wine builds its trusted roots from

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$repo/build"
build_web="$repo/build-web"
build_windows="$repo/build-windows"
site_port=8000

usage() {
    echo "usage: bash scripts/setup.sh play [game options] | test | web | web-test | windows | windows-test" >&2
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

# The site in build-web/site. The glyph tables come from the native fontgen,
# which a build of the game or of everything has made.
build_site() {
    # Debian's emcc finds its JavaScript modules there.
    export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
    emcmake cmake -S "$repo" -B "$build_web" -DCMAKE_BUILD_TYPE=MinSizeRel -DVORNLISK_FONTGEN="$build/fontgen"
    cmake --build "$build_web" -j "$(nproc)"
}

# The native game and server, which the zip's tests compare with, and the
# build-time tools the zip's build runs, in the build folder as it is
# configured (by a build of the game or of everything).
build_native_tools() {
    if [[ ! -f "$build/CMakeCache.txt" ]]; then
        cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNLISK_TESTS=OFF
    fi
    cmake --build "$build" --target vornlisk vornlisk-server fontgen make_icon -j "$(nproc)"
}

# The zip, cross-compiled; the glyph tables come from the native fontgen.
# The libraries are built once and kept (scripts/windows_libraries.sh). The
# zip's programs are stripped when linked, so they are compiled at -O2, as
# the Linux build, without the debug information it would throw away.
build_zip() {
    bash "$repo/scripts/windows_libraries.sh" "$build_windows/libraries"
    cmake -S "$repo" -B "$build_windows" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/windows_x64_toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DVORNLISK_TESTS=OFF -DVORNLISK_FONTGEN="$build/fontgen" \
        -DVORNLISK_MAKE_ICON="$build/make_icon" \
        -DVORNLISK_WINDOWS_LIBRARIES="$build_windows/libraries"
    cmake --build "$build_windows" --target windows_zip -j "$(nproc)"
}

# bounded LIMIT PROGRAM ARGS...: a test that must end within LIMIT seconds.
# Wine or a browser can wait for ever on something that never comes; a test
# caught so fails with a line instead of holding the run until its end.
bounded() {
    local limit="$1" status=0
    shift
    timeout --kill-after=10 "$limit" "$@" || status=$?
    if ((status == 124 || status == 137)); then
        echo "setup.sh: $* did not end within $limit s" >&2
    fi
    return "$status"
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
    # A test without a limit of its own fails after 10 minutes, not never.
    ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$(nproc)"
    ;;
web)
    (($# == 0)) || usage
    install_missing_packages "${play_packages[@]}" "${web_packages[@]}"
    # The room server serves the site, so that its rooms are there too.
    [[ -f "$build/CMakeCache.txt" ]] || build_game
    cmake --build "$build" --target fontgen vornlisk-server -j "$(nproc)"
    build_site
    echo "Vornlisk is at http://127.0.0.1:$site_port/ (Ctrl+C stops the server)"
    exec "$build/bin/vornlisk-server" --listen "127.0.0.1:$site_port" --site "$build_web/site"
    ;;
web-test)
    (($# == 0)) || usage
    npm=()
    command -v npm >/dev/null || npm=(npm)
    install_missing_packages "${play_packages[@]}" "${test_packages[@]}" "${web_packages[@]}" \
        "${browser_test_packages[@]}" "${npm[@]}"
    build_all
    build_site
    (cd "$repo/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
    # The tests play in real time and wait for the browser, not the
    # processor: they run side by side.
    cd "$repo/tests/web" && bounded 1200 node --test --test-concurrency=8 .
    ;;
windows)
    (($# == 0)) || usage
    install_missing_packages "${play_packages[@]}" "${windows_packages[@]}"
    build_native_tools
    build_zip
    ls "$build_windows"/vornlisk-*-windows-x64.zip
    ;;
windows-test)
    (($# == 0)) || usage
    install_missing_packages "${play_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}" \
        "${windows_test_packages[@]}"
    build_native_tools
    build_zip
    bounded 900 bash "$repo/tests/windows/windows_test.sh" "$build/bin/vornlisk" "$build_windows"/vornlisk-*-windows-x64/
    bounded 600 bash "$repo/tests/windows/windows_wss_test.sh" "$build/bin/vornlisk" "$build/bin/vornlisk-server" \
        "$build_windows"/vornlisk-*-windows-x64/
    bounded 600 bash "$repo/tests/windows/windows_window_test.sh" "$build/bin/vornlisk" \
        "$build_windows"/vornlisk-*-windows-x64/
    ;;
*)
    usage
    ;;
esac
