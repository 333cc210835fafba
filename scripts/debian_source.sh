#!/usr/bin/env bash
# Fetches and unpacks a Debian source package by name into a folder, through
# a private apt configuration inside that folder: its deb-src entries are the
# machine's own Debian archives (whatever apt reads, deb822 or sources.list),
# so the machine's apt sources are left as they are.
#   bash scripts/debian_source.sh PACKAGE[=VERSION] FOLDER
# Without a version, the newest that the archives can hand out (a mirror may
# lack the files of one version and have another's).
# Prints the path of the unpacked source tree.
set -euo pipefail

(($# == 2)) || {
    echo "usage: bash scripts/debian_source.sh PACKAGE[=VERSION] FOLDER" >&2
    exit 2
}
package="$1"
folder="$2"
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
apt_dir="$folder/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"

# Every archive apt already uses whose Release file says Origin: Debian, once
# per suite and component, as a source entry.
apt-get indextargets --format '$(ORIGIN) $(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT)' |
    awk '$1 == "Debian" && $2 == "deb" { print "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] " $3 " " $4 " " $5 }' |
    sort -u >"$apt_dir/sources.list"
if [[ ! -s "$apt_dir/sources.list" ]]; then
    echo "debian_source.sh: apt knows no Debian archive on this machine (run apt-get update?)" >&2
    exit 1
fi

apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Dir::State::Status=/var/lib/dpkg/status"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=$(id -un)"
)
apt-get "${apt_options[@]}" -qq update
name="${package%%=*}"
if [[ "$package" == *=* ]]; then
    versions=("${package#*=}")
else
    mapfile -t versions < <(apt-cache "${apt_options[@]}" showsrc "$name" 2>/dev/null |
        awk '$1 == "Version:" { print $2 }' | sort -u -r -V)
fi
fetched=""
for version in "${versions[@]}"; do
    if (cd "$folder" && apt-get "${apt_options[@]}" -qq source "$name=$version" >/dev/null); then
        fetched="$version"
        break
    fi
done
[[ -n "$fetched" ]] || {
    echo "debian_source.sh: no version of $name could be fetched" >&2
    exit 1
}
tree="$(find "$folder" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | sort | tail -n 1)"
[[ -n "$tree" ]] || {
    echo "debian_source.sh: $package was not unpacked in $folder" >&2
    exit 1
}
echo "$tree"
