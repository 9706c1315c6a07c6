#!/bin/sh
# Every C++ source of the project (ROOT, default: the repository) is laid out
# as the project's .clang-format says, by clang-format 14 (clang_format.sh);
# prints each file that is not, with the command that mends it, and exits 1.
# The include-check fixture is left out: its line numbers are what that
# check's expectations name.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/clang_format.sh"
root=${1:-$here/../..}
cd "$root" || exit 2
find_clang_format || exit 1
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.cpp' '*.h')
else
  files=$(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||')
fi
unformatted=""
for file in $files; do
  case "$file" in tests/layers/fixture/*) continue ;; esac
  [ -f "$file" ] || continue
  "$format" --style=file --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted="$unformatted $file"
done
if [ -n "$unformatted" ]; then
  for file in $unformatted; do echo "format: $file differs from .clang-format"; done
  echo "format: mend with: $format -i --style=file$unformatted"
  exit 1
fi
echo "format: every source follows .clang-format"
