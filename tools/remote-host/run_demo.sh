#!/usr/bin/env bash
# Replays a script into Tobrelfin.dll in remote-host under Wine, on the
# display in DISPLAY, then shows what the started program left behind and
# ends the prefix's Wine processes. Used by scripts/main.sh, which starts
# and stops the display.
#   run_demo.sh WIN32_BUILD_DIR APPDATA_DIR SCRIPT
set -uo pipefail
build=$1 appdata=$2 script=$3
# What the example's program start writes into AppData.
trace="$appdata/Tobrelfin-example.txt"

# A prefix of its own, apart from the tests' one, which their runs may stop at any time.
export WINEPREFIX="$build/demo-wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# No Wine process of this prefix may outlive the display, however the demo ends.
trap 'wineserver -k 2>/dev/null' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
sh "$(dirname "$0")/../../tests/wine/prepare_prefix.sh" || exit 1

# In the background, so that a signal is acted on at once, not after the demo.
wine "$build/remote-host.exe" --plugin "$build/Tobrelfin.dll" --appdata "$appdata" --script "$script" &
wait $!
status=$?

echo
echo "== What the program that Number 3 started left in AppData (${trace##*/}):"
tries=0
while [ ! -s "$trace" ] && [ $tries -lt 50 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
if [ -s "$trace" ]; then
  tr -d '\r' <"$trace" | sed 's/^/   /'
else
  echo "   nothing: the program did not start" >&2
  status=1
fi

exit $status
