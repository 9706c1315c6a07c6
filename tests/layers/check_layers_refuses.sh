#!/bin/sh
# The include-graph check finds every broken rule in a small tree built to
# break them, and nothing else.
set -u
here=$(dirname "$0")
output=$(sh "$here/check_layers.sh" "$here/fixture")
status=$?
if [ $status -ne 1 ]; then
  echo "the check ended with $status, not 1"
  exit 1
fi
if ! printf '%s\n' "$output" | diff -u "$here/fixture/expected.txt" -; then
  exit 1
fi
echo "the check refuses exactly the broken includes"
