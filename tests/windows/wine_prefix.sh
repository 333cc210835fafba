# Wine for the tests of the Windows build: its prefix in $WINEPREFIX, by
# default wine-prefix beside WINDOWS_FOLDER, made on the first run (wineboot,
# some seconds) and reused after; the user folders it links (Pictures and the
# others) lead to wine-home beside it, not to the caller's home. Quiet.
# Sourced with windows_folder set.
export WINEPREFIX="${WINEPREFIX:-$(dirname "$windows_folder")/wine-prefix}"
export HOME="$(dirname "$WINEPREFIX")/wine-home"
export WINEDEBUG=-all
mkdir -p "$HOME"
if [[ ! -d "$WINEPREFIX/drive_c" ]]; then
    prefix_started=$SECONDS
    wineboot -i >/dev/null 2>&1
    echo "wine: prefix made in $((SECONDS - prefix_started)) s"
fi
