#!/bin/sh
# Runs a command at another display scale: the Wine prefix that WINEPREFIX
# names (a display test's own copy) gets LogPixels DPI, as the display
# settings of Windows set it at 125 % (120), 150 % (144) or 200 % (192), and
# the command learns the scale it was given from TOBRELFIN_DPI.
#   at_display_scale.sh DPI COMMAND...
# Wine reads the value when a process starts; the Wine server that wrote it
# ends before the command starts, so that nothing of the prefix still runs
# at the old scale.
set -u
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
dpi=${1:-}
case $dpi in
  '' | *[!0-9]*)
    echo "usage: at_display_scale.sh DPI COMMAND..." >&2
    exit 2
    ;;
esac
shift
if ! wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1; then
  echo "at_display_scale: could not set LogPixels in $WINEPREFIX" >&2
  exit 1
fi
wineserver -w
TOBRELFIN_DPI=$dpi exec "$@"
