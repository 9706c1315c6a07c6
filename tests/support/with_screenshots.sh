#!/bin/sh
# Runs a dialog test with a screenshot watcher beside it:
#   with_screenshots.sh FOLDER COMMAND...
# The test (tests/support/dialog_driver.cpp, Screenshot) asks for a picture by
# writing NAME.ready into FOLDER with the window's geometry (WxH+X+Y); the
# watcher takes the screen of $DISPLAY with ImageMagick, keeps that part as
# NAME.png and answers with NAME.done. The watcher is stopped by its process
# id when the command ends, however it ends.
set -u
folder=$1
shift
mkdir -p "$folder" || exit 1
rm -f "$folder"/*.ready "$folder"/*.done "$folder"/*.request

watch() {
  while :; do
    for ready in "$folder"/*.ready; do
      [ -e "$ready" ] || continue
      name=${ready%.ready}
      geometry=$(cat "$ready")
      if import -display "$DISPLAY" -window root "$name.screen.png" 2>/dev/null &&
        convert "$name.screen.png" -crop "$geometry" +repage "$name.png" 2>/dev/null; then
        :
      else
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
}
trap stop EXIT
trap 'stop; exit 130' INT
trap 'stop; exit 143' TERM

TOBRELFIN_SCREENSHOTS=$folder "$@"
