#!/bin/sh
# The archive as a user installs it, in a Wine prefix nobody has used: unpacked
# into an empty folder, every file matches SHA256SUMS and the list names them
# all; both tools give the version of the archive's name; cfgtool.exe imports
# example.toml into the prefix's own AppData folder, as README.txt says; and
# remote-host.exe, started from another folder, loads the Tobrelfin.dll beside
# it, which reads that configuration: Number 1 types Shift+H.
#   install_test.sh ARCHIVE PREFIX
set -u
# Wine reads the command line in the locale's character set.
export LC_ALL=C.UTF-8
archive=$1
export WINEPREFIX=$2
failures=0
fail() {
  printf "FAIL: %s\n" "$*"
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
name=${archive##*/}
version=${name#Tobrelfin-}
version=${version%-win32.zip}
[ "$version" != "$name" ] || { echo "FAIL: $name is not named Tobrelfin-VERSION-win32.zip"; exit 1; }

# 1. Unpacked into an empty folder, with the checksums the archive brings.
folder="$work/Tobrelfin"
mkdir "$folder"
unzip -q "$archive" -d "$folder" || { echo "FAIL: unzip could not unpack $archive"; exit 1; }
(cd "$folder" && sha256sum --check --strict --quiet SHA256SUMS) || fail "a file does not match SHA256SUMS"
listed=$( (sed 's/^[0-9a-f]*  //' "$folder/SHA256SUMS"; echo SHA256SUMS) | sort)
present=$(cd "$folder" && find . -type f | sed 's|^\./||' | sort)
[ "$listed" = "$present" ] || fail "SHA256SUMS lists: $(echo $listed); the archive holds: $(echo $present)"

# 2. The version in the archive's name is the tools' own.
for tool in cfgtool remote-host; do
  said=$(wine "$folder/$tool.exe" --version 2>&1 | tr -d '\r')
  [ "$said" = "$tool (Tobrelfin) $version" ] || fail "$tool.exe --version says \"$said\", the archive is $version"
done

# 3. The example into AppData, the way README.txt tells it, from the folder.
roaming=$(wine cmd /c echo %AppData% 2>/dev/null | tr -d '\r')
roaming_unix=$(winepath -u "$roaming" 2>/dev/null)
if [ -z "$roaming_unix" ] || [ ! -d "$roaming_unix" ]; then
  echo "FAIL: the prefix has no AppData folder (\"$roaming\")"
  exit 1
fi
[ ! -e "$roaming_unix/Tobrelfin.cfg" ] || fail "the fresh prefix has a Tobrelfin.cfg already"
# As typed at the prompt: a batch file, since Wine would escape the quotes of
# a command line handed to cmd /c.
printf '@cfgtool.exe import example.toml "%%AppData%%\\Tobrelfin.cfg"\r\n' >"$work/import.cmd"
(cd "$folder" && wine cmd /c "$(winepath -w "$work/import.cmd")") >"$work/import.txt" 2>&1 ||
  fail "cfgtool.exe import example.toml failed: $(cat "$work/import.txt")"
[ -s "$roaming_unix/Tobrelfin.cfg" ] || fail "the import wrote no $roaming_unix/Tobrelfin.cfg"

# 4. A scripted press, from another folder, with neither --plugin nor --appdata.
(cd "$work" && wine "$folder/remote-host.exe" press 1) >"$work/press.txt" 2>&1
status=$?
tr -d '\r' <"$work/press.txt" >"$work/pressed.txt"
[ $status -eq 0 ] || fail "remote-host.exe press 1 ended with status $status"
grep -q '^Plug-in: .*[\\/]Tobrelfin[\\/]Tobrelfin\.dll$' "$work/pressed.txt" ||
  fail "remote-host.exe did not load the Tobrelfin.dll beside it"
grep -q '^\[ *[0-9]* ms\] Number 1 Pushed: consumed$' "$work/pressed.txt" || fail "Number 1 was not consumed"
for key in 'Shift (0x10)' 'H (0x48)'; do
  grep -q "test window: WM_KEYDOWN $key\$" "$work/pressed.txt" || fail "Number 1 did not type Shift+H"
done
if [ $failures -gt 0 ]; then
  echo "remote-host.exe printed:"
  cat "$work/pressed.txt"
  exit 1
fi
echo "The archive unpacked, matched its checksums, imported its example and answered press 1 with Shift+H."
