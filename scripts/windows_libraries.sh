#!/usr/bin/env bash
# Builds the libraries of the Windows build from Debian's source packages
# with Debian's mingw-w64, static, into one folder:
#   bash scripts/windows_libraries.sh FOLDER
# FOLDER gets include/ and lib/ (SDL2, libpng, OpenSSL), sources/ (the
# unpacked trees of the OPL2 core and of ENet, which the game's own build
# compiles), licences/ (each library's copyright file) and versions.txt (each
# library's Debian source version). zlib is Debian's mingw package and toml11
# and Boost are headers, copied from Debian's own packages.
#
# The build is kept in a cache outside the source tree, named for what goes
# into it (this script, the source versions, the compiler), so that a fresh
# clone on the same machine (CI) reuses it; FOLDER is a copy of that entry.
#   VORNLISK_WINDOWS_CACHE   the cache (default ~/.cache/vornlisk/windows-libraries)
#   VORNLISK_JOBS            parallel jobs (default: every core)
set -euo pipefail

(($# == 1)) || {
    echo "usage: bash scripts/windows_libraries.sh FOLDER" >&2
    exit 2
}
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="$1"
cache="${VORNLISK_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vornlisk/windows-libraries}"
jobs="${VORNLISK_JOBS:-$(nproc)}"
host=x86_64-w64-mingw32

# The source packages, each at the version of the machine's own package
# where the archives still offer it. ENet's own source package is missing
# from the archives this machine reaches, so ENet comes from the copy that
# Debian's LÖVE package carries (ENet 1.3.13, the same protocol as the
# machine's 1.3.17).
installed_version() { dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true; }
packages=(
    "libsdl2=$(installed_version libsdl2-dev)"
    "libpng1.6=$(installed_version libpng-dev)"
    "openssl=$(installed_version libssl-dev)"
    "adplug=$(installed_version libadplug-dev)"
    "love"
)

key_text="$(
    cat "${BASH_SOURCE[0]}"
    printf '%s\n' "${packages[@]}"
    $host-gcc-posix --version | head -n 1
    dpkg-query -W -f='${Version}\n' libz-mingw-w64-dev libtoml11-dev libboost1.74-dev 2>/dev/null || true
)"
key="$(printf '%s' "$key_text" | sha256sum | cut -c 1-16)"
entry="$cache/$key"

if [[ -f "$target/.key" && "$(cat "$target/.key")" == "$key" ]]; then
    exit 0
fi

fetch() { # PACKAGE[=VERSION] FOLDER: the unpacked tree's path
    local package="${1%=}"
    if ! bash "$repo/scripts/debian_source.sh" "$package" "$2" 2>/dev/null; then
        # The archives may have moved on from the installed version.
        bash "$repo/scripts/debian_source.sh" "${package%%=*}" "$2"
    fi
}

build_entry() {
    local work="$entry.partial"
    rm -rf "$work"
    mkdir -p "$work/sources" "$work/licences" "$work/include" "$work/lib"
    local prefix="$work"
    local toolchain="$repo/cmake/windows_x64_toolchain.cmake"
    local -A trees
    for package in "${packages[@]}"; do
        local name="${package%%=*}"
        trees[$name]="$(fetch "$package" "$work/fetch-$name" | tail -n 1)"
        version="$(cd "${trees[$name]}" && dpkg-parsechangelog -S Version)"
        echo "$name $version" >>"$work/versions.txt"
    done

    echo "windows_libraries: SDL2"
    cmake -S "${trees[libsdl2]}" -B "$work/build-sdl2" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON >/dev/null
    cmake --build "$work/build-sdl2" -j "$jobs" >/dev/null
    cmake --install "$work/build-sdl2" >/dev/null

    echo "windows_libraries: libpng"
    cmake -S "${trees[libpng1.6]}" -B "$work/build-png" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
        -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON \
        -DZLIB_USE_STATIC_LIBS=ON >/dev/null
    cmake --build "$work/build-png" -j "$jobs" >/dev/null
    cmake --install "$work/build-png" >/dev/null

    echo "windows_libraries: OpenSSL"
    (
        cd "${trees[openssl]}"
        ./Configure mingw64 no-shared no-tests --cross-compile-prefix=$host- \
            --prefix="$prefix" --libdir=lib >/dev/null
        make -j "$jobs" build_libs >/dev/null
        make install_dev >/dev/null
    )

    # The trees the game's build compiles from, without the rest of the
    # source packages.
    local love="${trees[love]}"
    mkdir -p "$work/sources/enet"
    cp -r "$love/src/libraries/enet/libenet/." "$work/sources/enet/"
    mkdir -p "$work/sources/adplug/src"
    cp "${trees[adplug]}/src/fmopl.c" "${trees[adplug]}/src/fmopl.h" "$work/sources/adplug/src/"

    # Header libraries from the machine's packages: the same headers on
    # every system.
    cp -r /usr/include/toml.hpp /usr/include/toml "$work/include/"
    ln -s /usr/include/boost "$work/include/boost"

    cp "${trees[libsdl2]}/debian/copyright" "$work/licences/SDL2.txt"
    cp "${trees[libpng1.6]}/debian/copyright" "$work/licences/libpng.txt"
    cp "${trees[openssl]}/debian/copyright" "$work/licences/OpenSSL.txt"
    cp "${trees[adplug]}/debian/copyright" "$work/licences/AdPlug.txt"
    cp "$love/debian/copyright" "$work/licences/ENet-from-LOVE.txt"
    cp /usr/share/doc/libz-mingw-w64-dev/copyright "$work/licences/zlib.txt"
    cp /usr/share/doc/libtoml11-dev/copyright "$work/licences/toml11.txt"
    cp /usr/share/doc/libboost1.74-dev/copyright "$work/licences/Boost.txt"
    for runtime in gcc-mingw-w64-base mingw-w64-common; do
        cp "/usr/share/doc/$runtime/copyright" "$work/licences/$runtime.txt"
    done
    echo "zlib $(dpkg-query -W -f='${source:Version}' libz-mingw-w64-dev)" >>"$work/versions.txt"
    echo "toml11 $(dpkg-query -W -f='${source:Version}' libtoml11-dev)" >>"$work/versions.txt"
    echo "boost1.74 $(dpkg-query -W -f='${source:Version}' libboost1.74-dev)" >>"$work/versions.txt"

    rm -rf "$work"/fetch-* "$work"/build-*
    echo "$key" >"$work/.key"
    rm -rf "$entry"
    mv "$work" "$entry"
}

if [[ ! -f "$entry/.key" ]]; then
    start=$SECONDS
    mkdir -p "$cache"
    build_entry
    echo "windows_libraries: built in $((SECONDS - start)) s, kept in $entry"
fi
rm -rf "$target"
mkdir -p "$(dirname "$target")"
cp -a "$entry" "$target"
