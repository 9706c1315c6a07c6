#!/usr/bin/env bash
# The main job: sets up what is missing, builds both targets and says what
# was built.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
for preset in native win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" >/dev/null
done

echo "Built:"
find build/native build/win32 -maxdepth 4 -type f \( -name '*.exe' -o -name '*.dll' -o -name '*_tests' \) \
  -not -path '*/CMakeFiles/*' -not -path '*/googletest/*' | sort | sed 's/^/  /'
