#!/bin/sh
# The format check names a source laid out against .clang-format, and passes
# it once mended; and it refuses a clang-format of another version.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/clang_format.sh"
tree=$(mktemp -d "${TMPDIR:-/tmp}/format-check.XXXXXX") || exit 2
trap 'rm -rf "$tree"' EXIT
cp "$here/../../.clang-format" "$tree/"
mkdir -p "$tree/model"
printf 'int  Sum( int a,int b ){return a+b;}\n' >"$tree/model/sum.cpp"
output=$(sh "$here/check_format.sh" "$tree")
if [ $? -ne 1 ] || ! printf '%s\n' "$output" | grep -q 'model/sum.cpp differs'; then
  echo "the check did not refuse model/sum.cpp:"
  printf '%s\n' "$output"
  exit 1
fi
find_clang_format || exit 1
"$format" -i --style=file "$tree/model/sum.cpp"
if ! sh "$here/check_format.sh" "$tree" >/dev/null; then
  echo "the check still refuses the mended file"
  exit 1
fi
printf '#!/bin/sh\necho "Ubuntu clang-format version 17.0.6"\n' >"$tree/clang-format-17"
chmod +x "$tree/clang-format-17"
output=$(CLANG_FORMAT="$tree/clang-format-17" sh "$here/check_format.sh" "$tree")
if [ $? -ne 1 ] || ! printf '%s\n' "$output" | grep -q 'laid out by clang-format 14, and .* is of version 17;'; then
  echo "the check did not refuse clang-format 17:"
  printf '%s\n' "$output"
  exit 1
fi
echo "the check refuses a misformatted source, passes it mended, and refuses another clang-format version"
