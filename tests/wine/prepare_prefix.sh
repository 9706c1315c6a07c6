#!/bin/sh
# Creates the Wine prefix of the Windows tests once; later runs find it ready.
set -eu
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
if [ -f "$WINEPREFIX/system.reg" ]; then
  echo "Wine prefix ready: $WINEPREFIX"
  exit 0
fi
mkdir -p "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
echo "Wine prefix created: $WINEPREFIX"
