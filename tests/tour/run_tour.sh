#!/bin/sh
# Runs the dialog tour on a fresh copy of the example configuration, on the
# display in DISPLAY, with the screenshot watcher beside it:
#   run_tour.sh CFGTOOL DIALOG_TOUR FOLDER SCREENSHOT_FOLDER
# FOLDER is emptied and then holds the tour's AppData and remote-host's
# output; it stays, so that the paths the tour prints can be looked at.
# CFGTOOL is the native cfgtool or cfgtool.exe. With WINEPREFIX set (the
# tests) the tour runs in that prefix; without (the main job) in the
# project's own prefix through scripts/wine.sh, which ends its Wine
# processes however the tour ends.
set -u
cfgtool=$1 tour=$2 folder=$3 screenshots=$4
root=$(cd "$(dirname "$0")/../.." && pwd)

if [ -n "${WINEPREFIX:-}" ]; then
  run() { wine "$@"; }
else
  run() { sh "$root/scripts/wine.sh" "$@"; }
fi

rm -rf "$folder"
mkdir -p "$folder/AppData" || exit 1
case "$cfgtool" in
  *.exe) run "$cfgtool" example "$folder/AppData/Tobrelfin.cfg" >/dev/null ;;
  *) "$cfgtool" example "$folder/AppData/Tobrelfin.cfg" >/dev/null ;;
esac || {
  echo "run_tour: cfgtool example failed" >&2
  exit 1
}
rm -f "$screenshots"/tour-*.png

if [ -n "${WINEPREFIX:-}" ]; then
  exec sh "$root/tests/support/with_screenshots.sh" "$screenshots" wine "$tour" --appdata "$folder/AppData" \
    --work "$folder"
fi
exec sh "$root/tests/support/with_screenshots.sh" "$screenshots" sh "$root/scripts/wine.sh" "$tour" \
  --appdata "$folder/AppData" --work "$folder"
