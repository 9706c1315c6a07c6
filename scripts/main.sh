#!/usr/bin/env bash
# The main job: sets up what is missing, builds both targets, writes the
# example configuration into the demo's AppData folder, build/demo/AppData,
# and runs Tobrelfin.dll in remote-host under Wine (on an Xvfb display of its
# own), replaying tools/remote-host/demo.script so that every kind of action
# can be seen working. Then the dialog tour (tests/tour/) drives the
# configuration dialog on a fresh example configuration, saves a new mapping
# and shows it at work, scripted (one press with the plug-in's explanation)
# and in the virtual remote, with screenshots
# in build/win32/screenshots/. Everything the demo writes stays in build/demo/.
# Last, the release archive, build/Tobrelfin-VERSION-win32.zip, with its SHA-256.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
for preset in native win32; do
  echo "== Building $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" >/dev/null
done

echo "Built:"
find build/native build/win32 -maxdepth 1 -type f \( -name '*.exe' -o -name '*.dll' -o -name cfgtool \) | sort |
  sed 's/^/  /'
for built in build/native/cfgtool build/win32/remote-host.exe build/win32/Tobrelfin.dll build/win32/dialog-tour.exe; do
  if [ ! -f "$built" ]; then
    echo "main: $built was not built" >&2
    exit 1
  fi
done

# A fresh demo folder each run; it stays afterwards, so that every path
# printed below can still be looked at.
demo=build/demo
appdata=$demo/AppData
rm -rf "$demo"
mkdir -p "$appdata"

echo
echo "== The example configuration: cfgtool example, then cfgtool dump (also in $demo/dump.txt)"
build/native/cfgtool example "$appdata/Tobrelfin.cfg"
build/native/cfgtool dump "$appdata/Tobrelfin.cfg" | tee "$demo/dump.txt"
echo "   What every button does in each set, to look at and print: cfgtool sheet"
build/native/cfgtool sheet "$appdata/Tobrelfin.cfg" "$demo/sheet.html"

echo
echo "== Tobrelfin.dll in remote-host under Wine, replaying tools/remote-host/demo.script"
echo "   Each line: milliseconds since the first event, the button, its event, and whether"
echo "   the plug-in consumed it or passed it on; indented: what reached the test window."
echo "   The transcript is kept in $demo/remote-host.txt."
sh scripts/with_xvfb.sh bash tools/remote-host/run_demo.sh "$PWD/build/win32" "$appdata" \
  "$PWD/tools/remote-host/demo.script" "$demo/remote-host.txt"

echo
echo "== The dialog tour: Tobrelfin.dll's configuration dialog driven by the tests' dialog driver on a"
echo "   fresh example configuration in $demo/tour/AppData, then the new mapping at work in"
echo "   remote-host, one press explained by the plug-in (remote-host --explain), and the"
echo "   virtual remote, pressed with the mouse"
sh scripts/with_xvfb.sh sh tests/tour/run_tour.sh "$PWD/build/native/cfgtool" "$PWD/build/win32/dialog-tour.exe" \
  "$PWD/$demo/tour" "$PWD/build/win32/screenshots"

echo
echo "== To replay the session by hand, from $PWD:"
echo "   sh scripts/with_xvfb.sh sh scripts/wine.sh build/win32/remote-host.exe --appdata $appdata \\"
echo "     --script tools/remote-host/demo.script"
echo "   or give events yourself instead of the script: ... --appdata $appdata press 1 wait 200 press Play"
echo "   (sh scripts/wine.sh uses the Wine prefix build/win32/demo-wineprefix and WINEDEBUG=-all.)"
echo
echo "   To try mappings with the mouse, on a display you can see (DISPLAY set):"
echo "   sh scripts/wine.sh build/win32/remote-host.exe --remote --appdata $appdata"
echo
echo "The demo and the dialog tour ran through: the example configuration in $appdata drove every kind of action"
echo "in remote-host, and a mapping made in the dialogs worked at once."

echo
echo "== The release archive: cmake --build --preset win32 --target package"
cmake --build --preset win32 -j "$jobs" --target package >/dev/null
version=$(sed -n 's/^#define TOBRELFIN_VERSION_TEXT "\(.*\)"$/\1/p' resources/version.h)
archive=build/Tobrelfin-$version-win32.zip
if [ ! -f "$archive" ]; then
  echo "main: $archive was not built" >&2
  exit 1
fi
echo "   $PWD/$archive"
echo "   SHA-256 $(sha256sum "$archive" | cut -d' ' -f1)"
