#!/bin/sh
# The format check names a source laid out against .clang-format, and passes
# it once mended.
set -u
here=$(cd "$(dirname "$0")" && pwd)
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
format=$(command -v clang-format || command -v clang-format-14)
"$format" -i --style=file "$tree/model/sum.cpp"
if ! sh "$here/check_format.sh" "$tree" >/dev/null; then
  echo "the check still refuses the mended file"
  exit 1
fi
echo "the check refuses a misformatted source and passes it mended"
