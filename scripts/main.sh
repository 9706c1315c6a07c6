#!/usr/bin/env bash
# The main job: sets up what is missing, builds both targets, writes the
# example configuration into a temporary AppData folder, and runs
# Tobrelfin.dll in remote-host under Wine (on an Xvfb display of its own),
# replaying tools/remote-host/demo.script so that every kind of action can
# be seen working.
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
for built in build/native/cfgtool build/win32/remote-host.exe build/win32/Tobrelfin.dll; do
  if [ ! -f "$built" ]; then
    echo "main: $built was not built" >&2
    exit 1
  fi
done

demo=$(mktemp -d "${TMPDIR:-/tmp}/tobrelfin-demo.XXXXXX")
trap 'rm -rf "$demo"' EXIT
appdata="$demo/AppData"
mkdir "$appdata"

echo
echo "== The example configuration: cfgtool example, then cfgtool dump"
build/native/cfgtool example "$appdata/Tobrelfin.cfg"
build/native/cfgtool dump "$appdata/Tobrelfin.cfg"

echo
echo "== Tobrelfin.dll in remote-host under Wine, replaying tools/remote-host/demo.script"
echo "   Each line: milliseconds since the first event, the button, its event, and whether"
echo "   the plug-in consumed it or passed it on; indented: what reached the test window."
sh tests/wine/with_xvfb.sh bash tools/remote-host/run_demo.sh "$PWD/build/win32" "$appdata" \
  "$PWD/tools/remote-host/demo.script"
