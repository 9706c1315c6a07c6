#!/bin/sh
# Creates the Wine prefix of the Windows tests once; later runs find it ready.
# Without a window manager Wine's X11 driver waits up to two seconds for each
# closed window to be withdrawn, which never happens: the prefix tells it that
# no window manager manages its windows (which also makes Wine draw their
# captions and frames itself, as the screenshots show them).
set -eu
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  echo "Wine prefix created: $WINEPREFIX"
fi
if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
  echo "Wine prefix: windows not managed"
fi
echo "Wine prefix ready: $WINEPREFIX"
