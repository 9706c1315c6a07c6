#!/bin/sh
# remote-host under Wine: the demo script against Tobrelfin.dll with the
# example configuration, compared line by line with what it must print
# (times left out), and again with --explain, which only adds the plug-in's
# lines under each event; a script with a wrong line runs nothing; a plug-in that
# lacks exports, or a file that is no DLL, is refused by name; attempts to
# close the test window are logged and leave it open; a mapping changed in
# the exported text and imported is what the plug-in then does; both tools
# work in folders the ANSI code page cannot name; and each wrong use of
# remote-host ends with its exit status and says why.
set -u
# Wine reads the command line in the locale's character set.
export LC_ALL=C.UTF-8
wine=$1 host=$2 cfgtool=$3 plugin=$4 partial=$5 closing=$6 script=$7 expected=$8 explained=$9

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/appdata"
failures=0
fail() {
  printf "FAIL: %s\n" "$*"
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

# 1b. The demo with --explain: the same lines, each event followed by why the
# plug-in did what it did. What changes from run to run (times and the
# build's folder) is left out.
"$wine" "$host" --plugin "$plugin" --appdata "$work/appdata" --explain --script "$script" >"$work/outx.txt" \
  2>"$work/errx.txt"
status=$?
[ $status -eq 0 ] || fail "the explained demo ended with status $status: $(cat "$work/errx.txt")"
grep -v -e '^AppData: ' -e '^Plug-in: ' "$work/outx.txt" | sed -e 's/^\[ *[0-9]* ms\] //' -e 's/\r$//' \
  -e 's/[0-9][0-9]* ms since the last push/N ms since the last push/' \
  -e 's/the program in front is remote-host\.exe (.*)$/the program in front is remote-host.exe (...)/' \
  >"$work/gotx.txt"
if ! diff -u "$explained" "$work/gotx.txt"; then
  fail "the explained demo's transcript differs from $explained (above)"
fi
grep -v '^  plug-in: ' "$work/gotx.txt" | diff -u "$expected" - >/dev/null ||
  fail "--explain changed more than the plug-in's lines"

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

# 4. A file that is not a DLL: the system's text names it (no "%1" left in).
echo "not a program" >"$work/not-a-dll.txt"
"$wine" "$host" --plugin "$work/not-a-dll.txt" press 1 >"$work/out4.txt" 2>"$work/err4.txt"
status=$?
[ $status -eq 3 ] || fail "a file that is not a DLL gave status $status, not 3"
grep -q 'cannot load the plug-in ".*not-a-dll\.txt": error [0-9]*: .*not-a-dll\.txt' "$work/err4.txt" ||
  fail "the load error does not name the file: $(cat "$work/err4.txt")"
if grep -q '%1' "$work/err4.txt"; then fail "the load error keeps a placeholder: $(cat "$work/err4.txt")"; fi

# 5. A plug-in that posts WM_CLOSE, WM_SYSCOMMAND SC_CLOSE and WM_DESTROY to
# the window with focus and presses Alt+F4: each is logged, and the window
# is still there for the WM_APP+7 that follows.
"$wine" "$host" --plugin "$closing" press 1 press 2 press 3 press 4 press 5 >"$work/out5.txt" 2>"$work/err5.txt"
status=$?
[ $status -eq 0 ] || fail "the closing plug-in's run ended with status $status: $(cat "$work/err5.txt")"
for logged in 'WM_CLOSE wParam 0 lParam 0 (ignored' 'WM_SYSCOMMAND SC_CLOSE wParam 61536 lParam 0 (ignored' \
  'WM_DESTROY wParam 0 lParam 0 (ignored' 'WM_SYSKEYDOWN F4 (0x73)' \
  'WM_APP+7 (0x8007) wParam 7 lParam 0'; do
  grep -q "test window: $logged" "$work/out5.txt" || fail "no \"$logged\" in the closing plug-in's run"
done

# 6. The configuration as text: exported, one mapping changed in the text
# (Number 1 types J instead of H), imported over the file, and the plug-in
# does what the text now says.
"$wine" "$cfgtool" export "$work/appdata/Tobrelfin.cfg" "$work/mine.toml" >/dev/null 2>"$work/err6.txt" ||
  fail "cfgtool export failed: $(cat "$work/err6.txt")"
sed -e '0,/^key = "H"/s//key = "J"/' "$work/mine.toml" >"$work/edited.toml"
grep -q '^key = "J"' "$work/edited.toml" || fail "the export holds no key = \"H\" to change"
"$wine" "$cfgtool" import "$work/edited.toml" "$work/appdata/Tobrelfin.cfg" --force >/dev/null 2>>"$work/err6.txt" ||
  fail "cfgtool import failed: $(cat "$work/err6.txt")"
"$wine" "$host" --plugin "$plugin" --appdata "$work/appdata" press 1 >"$work/out6.txt" 2>>"$work/err6.txt"
grep -q 'test window: WM_KEYDOWN J (0x4A)' "$work/out6.txt" ||
  fail "the imported change did not reach the plug-in: $(cat "$work/out6.txt" "$work/err6.txt")"
if grep -q 'WM_KEYDOWN H (0x48)' "$work/out6.txt"; then fail "the old mapping is still in force"; fi

# 7. Folders named outside the ANSI code page: the tools write, read and
# load there, and remote-host shows the folder as it is named.
for name in "日本" "Jürgen"; do
  mkdir "$work/$name"
  "$wine" "$cfgtool" example "$work/$name/Tobrelfin.cfg" >"$work/out7.txt" 2>&1 ||
    fail "cfgtool example into $name: $(cat "$work/out7.txt")"
  "$wine" "$cfgtool" dump "$work/$name/Tobrelfin.cfg" >"$work/out7.txt" 2>&1 ||
    fail "cfgtool dump in $name: $(cat "$work/out7.txt")"
  grep -q "^Configuration file: .*/$name/Tobrelfin.cfg" "$work/out7.txt" || fail "the dump does not name $name"
  "$wine" "$host" --plugin "$plugin" --appdata "$work/$name" press 1 >"$work/out7.txt" 2>&1 ||
    fail "remote-host in $name: $(cat "$work/out7.txt")"
  grep -q "^AppData: .*\\$name" "$work/out7.txt" || fail "remote-host does not show the folder $name"
  grep -q "Number 1 Pushed: consumed" "$work/out7.txt" || fail "the configuration in $name was not loaded"
done

# 8. Wrong uses and odd folders: the exit status and the words. A case is
# "STATUS STREAM WORDS ARGUMENTS...", STREAM being out or err.
printf 'echo first script\n' >"$work/first.script"
printf '\357\273\277echo second script\r\n' >"$work/bom.script"
echo "not a folder" >"$work/a-file"
long="$work/$(printf '%0250d' 0)"
check() {
  want=$1 stream=$2 words=$3
  shift 3
  "$wine" "$host" --plugin "$plugin" "$@" >"$work/out8.txt" 2>"$work/err8.txt"
  got=$?
  [ $got -eq "$want" ] || fail "remote-host $*: status $got, not $want: $(cat "$work/err8.txt")"
  grep -q -F -e "$words" "$work/$stream"8.txt || fail "remote-host $*: no \"$words\" on std$stream: $(cat "$work/$stream"8.txt)"
}
check 2 err 'unknown option "--verbose"' --verbose
check 2 err 'unknown button "Nope"' press Nope
check 2 err 'wait: "soon" is not a number of milliseconds' wait soon
check 2 err 'missing.script: cannot be read: No such file or directory' --script "$work/missing.script"
check 2 err '--appdata needs a value (DIR)' --appdata
# A device as a script would be read without end; a NUL byte would cut a word unseen.
check 2 err 'zero: is a device or other special file, not a regular file; it was not read' --script /dev/zero
printf 'press 1\000x\n' >"$work/with-nul.script"
check 2 err 'with-nul.script:1: a NUL byte at column 8' --script "$work/with-nul.script"
check 3 err 'cannot load the plug-in' --plugin "$work/none.dll" press 1
check 0 out 'Warning: that is a file, not a folder' --appdata "$work/a-file"
check 0 out 'Warning: that folder does not exist' --appdata "$work/none"
check 0 out "the plug-in's limit of 260" --appdata "$long"
check 0 out '25  Vol+   Volume Up' --buttons
check 0 out 'remote-host (Tobrelfin) ' --version
check 0 out 'Exit status: 0 done' --help
check 0 out 'second script' --script "$work/bom.script" --script "$work/first.script"
sed -e 's/\r$//' "$work/out8.txt" | grep -v -e '^\[' -e ':' -e '"' | tr '\n' '|' >"$work/order.txt"
grep -q '^second script|first script|$' "$work/order.txt" || fail "the two scripts did not run in order: $(cat "$work/order.txt")"
# Without arguments: the usage, and nothing run.
"$wine" "$host" >"$work/out8.txt" 2>"$work/err8.txt"
got=$?
[ $got -eq 2 ] || fail "remote-host without arguments: status $got, not 2"
grep -q '^usage: remote-host' "$work/err8.txt" || fail "remote-host without arguments shows no usage"
# Without a display: one line, nothing else. A Wine process without a display
# spoils the prefix's windows for later ones, so its Wine processes end after.
(unset DISPLAY; "$wine" "$host" --plugin "$plugin" press 1 >"$work/out8.txt" 2>"$work/err8.txt")
got=$?
wineserver -k 2>/dev/null
[ $got -eq 4 ] || fail "remote-host without a display: status $got, not 4"
[ ! -s "$work/out8.txt" ] || fail "remote-host without a display printed: $(cat "$work/out8.txt")"
[ "$(wc -l <"$work/err8.txt")" -eq 1 ] && grep -q 'no display for the test window' "$work/err8.txt" ||
  fail "remote-host without a display said: $(cat "$work/err8.txt")"

# 9. A plug-in without ExplainLastEvent runs with --explain too, saying once
# that its events are not explained.
"$wine" "$host" --plugin "$closing" --explain press 5 push 6 >"$work/out9.txt" 2>"$work/err9.txt"
status=$?
[ $status -eq 0 ] || fail "--explain with a plug-in that explains nothing ended with status $status: $(cat "$work/err9.txt")"
[ "$(grep -c 'no ExplainLastEvent export' "$work/out9.txt")" -eq 1 ] ||
  fail "--explain with a plug-in that explains nothing did not say so once: $(cat "$work/out9.txt")"
grep -q 'Number 6 Pushed: consumed' "$work/out9.txt" || fail "the events did not run: $(cat "$work/out9.txt")"
if grep -q 'plug-in: ' "$work/out9.txt"; then fail "explanations from a plug-in without the export"; fi

# 10. --record refuses a FIFO, a device and a link to nothing, with or
# without --force, before the window opens (under Wine these show as nothing
# to a plain look).
mkfifo "$work/fifo.script"
ln -s "$work/nowhere.script" "$work/dangling.script"
for target in "$work/fifo.script:a FIFO" "/dev/null:a device or other special file" "$work/dangling.script:a symbolic link to nothing"; do
  path=${target%%:*} kind=${target#*:}
  for force in "" --force; do
    "$wine" "$host" --plugin "$plugin" --appdata "$work/appdata" --remote --record "$path" $force >"$work/out10.txt" 2>"$work/err10.txt"
    got=$?
    [ $got -eq 2 ] || fail "--record $path $force: status $got, not 2"
    grep -q "is $kind, not a regular file" "$work/err10.txt" || fail "--record $path $force said: $(cat "$work/err10.txt")"
    if grep -q 'virtual remote' "$work/out10.txt"; then fail "--record $path $force opened the window"; fi
  done
done
# A FIFO given as the script is refused before it is opened, as natively:
# a read of it would wait for a writer that never comes.
timeout 60 "$wine" "$host" --plugin "$plugin" --script "$work/fifo.script" >"$work/out10.txt" 2>"$work/err10.txt"
got=$?
[ $got -eq 2 ] || fail "--script FIFO: status $got, not 2: $(cat "$work/err10.txt")"
grep -q "fifo.script: is a FIFO, not a regular file; it was not read" "$work/err10.txt" ||
  fail "--script FIFO said: $(cat "$work/err10.txt")"
[ -p "$work/fifo.script" ] && [ -L "$work/dangling.script" ] && [ ! -e "$work/nowhere.script" ] ||
  fail "a refused recording target changed"

# 11. Ctrl+C (SIGINT, which Wine hands the console's handler) during a
# recording with --force ends the session as the close box does: the old
# file is replaced by what was recorded, and no temporary file is left.
mkdir "$work/rec"
echo "push 1" >"$work/rec/old.script"
"$wine" "$host" --plugin "$plugin" --appdata "$work/appdata" --remote --force --record "$work/rec/old.script" \
  >"$work/out11.txt" 2>"$work/err11.txt" &
remote=$!
tries=0
while ! grep -q 'is in the foreground' "$work/out11.txt" 2>/dev/null && [ $tries -lt 100 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
kill -INT "$remote"
wait "$remote"
got=$?
[ $got -eq 0 ] || fail "Ctrl+C during a recording: status $got, not 0: $(cat "$work/err11.txt")"
grep -q '^# A session of the Tobrelfin virtual remote' "$work/rec/old.script" ||
  fail "Ctrl+C during a recording did not keep it: $(cat "$work/rec/old.script")"
[ "$(ls -A "$work/rec")" = "old.script" ] || fail "Ctrl+C during a recording left: $(ls -A "$work/rec")"

if [ $failures -ne 0 ]; then
  echo "--- closing plug-in output"
  cat "$work/out5.txt"
  echo "--- demo output"
  cat "$work/out.txt"
  exit 1
fi
echo "remote-host: demo transcript (plain and explained), wrong script line, refused plug-ins, closing attempts, an imported change," \
  "non-ASCII folders, every wrong use, --explain without the export, refused recording targets and Ctrl+C during a" \
  "recording as expected"
