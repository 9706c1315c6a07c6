#!/usr/bin/env bash
# Replays a script into Tobrelfin.dll in remote-host under Wine, on the
# display in DISPLAY, writing the transcript to TRANSCRIPT as well, then
# shows what the started program left behind. Used by scripts/main.sh, which
# starts and stops the display.
#   run_demo.sh WIN32_BUILD_DIR APPDATA_DIR SCRIPT TRANSCRIPT
set -uo pipefail
build=$1 appdata=$2 script=$3 transcript=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
# What the example's program start writes into AppData.
trace="$appdata/Tobrelfin-example.txt"

sh "$root/scripts/wine.sh" "$build/remote-host.exe" --plugin "$build/Tobrelfin.dll" --appdata "$appdata" \
  --script "$script" | tee "$transcript"
status=${PIPESTATUS[0]}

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
