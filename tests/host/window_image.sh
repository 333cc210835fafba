# window_image ID FILE: the picture of the X window ID, from ImageMagick's
# import. When the window it is given is gone or can't be read (a window
# replaced as it starts, one unmapped a moment), import says so and then
# waits for a click to choose another, for ever on a display nobody clicks:
# bounded here, so that it fails instead. Quiet; the caller says what failed.
window_image() {
    timeout 10 import -window "$1" "$2" 2>/dev/null
}
