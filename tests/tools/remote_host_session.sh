#!/bin/sh
# remote-host under Wine: the demo script against Tobrelfin.dll with the
# example configuration, compared line by line with what it must print
# (times left out); a script with a wrong line runs nothing; a plug-in that
# lacks exports is refused by name.
set -u
wine=$1 host=$2 cfgtool=$3 plugin=$4 partial=$5 script=$6 expected=$7

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/appdata"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The example configuration, written the way a user would.
"$wine" "$cfgtool" example "$work/appdata/Tobrelfin.cfg" >/dev/null || fail "cfgtool example failed"

# 1. The demo: every line but the paths, without the time column.
"$wine" "$host" --plugin "$plugin" --appdata "$work/appdata" --script "$script" >"$work/out.txt" 2>"$work/err.txt"
status=$?
[ $status -eq 0 ] || fail "the demo ended with status $status: $(cat "$work/err.txt")"
grep -v -e '^AppData: ' -e '^Plug-in: ' "$work/out.txt" | sed -e 's/^\[ *[0-9]* ms\] //' -e 's/\r$//' >"$work/got.txt"
if ! diff -u "$expected" "$work/got.txt"; then
  fail "the demo's transcript differs from $expected (above)"
fi
# The started program leaves its trace in AppData; give it a moment more.
tries=0
while [ ! -s "$work/appdata/Tobrelfin-example.txt" ] && [ $tries -lt 50 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
grep -q "Started by Tobrelfin" "$work/appdata/Tobrelfin-example.txt" 2>/dev/null ||
  fail "the program that Number 3 starts left no trace in AppData"

# 2. A wrong line: reported with its number, and nothing runs (the plug-in
# named does not even exist, so loading it would have failed differently).
printf 'press 1\n# a comment\npress Vol++\npress 2\n' >"$work/wrong.script"
"$wine" "$host" --plugin "$work/none.dll" --script "$work/wrong.script" >"$work/out2.txt" 2>"$work/err2.txt"
status=$?
[ $status -eq 2 ] || fail "a wrong script line gave status $status, not 2"
grep -q 'wrong.script:3: unknown button "Vol++"' "$work/err2.txt" || fail "no line number: $(cat "$work/err2.txt")"
grep -q 'Nothing was run' "$work/err2.txt" || fail "the refusal does not say that nothing ran"
if grep -q -e 'Pushed' -e 'Plug-in' "$work/out2.txt"; then fail "events ran despite the wrong line"; fi

# 3. A plug-in without four of the exports.
"$wine" "$host" --plugin "$partial" press 1 >"$work/out3.txt" 2>"$work/err3.txt"
status=$?
[ $status -eq 3 ] || fail "a plug-in lacking exports gave status $status, not 3"
grep -q 'lacks the exports WhatKeysDoYouWant, AreYouInFocus, UseWhenNotInFocus, EnumerateProgrammableFunction' \
  "$work/err3.txt" || fail "the missing exports are not named: $(cat "$work/err3.txt")"
if grep -q 'Pushed' "$work/out3.txt"; then fail "events ran with an incomplete plug-in"; fi

if [ $failures -ne 0 ]; then
  echo "--- demo output"
  cat "$work/out.txt"
  exit 1
fi
echo "remote-host: demo transcript, wrong script line and incomplete plug-in all as expected"
