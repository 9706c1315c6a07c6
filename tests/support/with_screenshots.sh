#!/bin/sh
# Runs a dialog test with a screenshot watcher beside it:
#   with_screenshots.sh FOLDER COMMAND...
# The test (tests/support/dialog_driver.cpp, Screenshot) asks for a picture by
# writing NAME.ready with the window's geometry (WxH+X+Y) into the folder
# that TOBRELFIN_SCREENSHOT_REQUESTS names: one of this run's own, so that
# tests running side by side, each on its own display, never take each
# other's requests. The watcher takes the screen of $DISPLAY with
# ImageMagick, keeps that part as NAME.png in FOLDER (which
# TOBRELFIN_SCREENSHOTS names) and answers with NAME.done. The watcher is
# stopped by its process id and the requests folder removed when the command
# ends, however it ends.
set -u
folder=$1
shift
mkdir -p "$folder" || exit 1
requests=$(mktemp -d "${TMPDIR:-/tmp}/screenshot-requests.XXXXXX") || exit 1

watch() {
  while :; do
    for ready in "$requests"/*.ready; do
      [ -e "$ready" ] || continue
      name=${ready%.ready}
      picture=$folder/${name##*/}
      geometry=$(cat "$ready")
      if import -display "$DISPLAY" -window root "$name.screen.png" 2>/dev/null &&
        convert "$name.screen.png" -crop "$geometry" +repage "$picture.png.part" 2>/dev/null &&
        mv -f "$picture.png.part" "$picture.png"; then
        :
      else
        rm -f "$picture.png.part"
        echo "with_screenshots: no picture for ${name##*/}" >&2
      fi
      rm -f "$name.screen.png" "$ready"
      : >"$name.done"
    done
    sleep 0.05
  done
}

watch &
watcher=$!
stop() {
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  rm -rf "$requests"
}
trap stop EXIT
trap 'stop; exit 130' INT
trap 'stop; exit 143' TERM

TOBRELFIN_SCREENSHOTS=$folder TOBRELFIN_SCREENSHOT_REQUESTS=$requests "$@"
