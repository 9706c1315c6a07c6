#!/bin/sh
# A full disk: the target lives on a small tmpfs filled to all but a few KiB;
# an import of a larger configuration must fail with the system's reason
# ("No space left on device", under Wine too), leave the old file as it was
# and leave nothing beside it.
#   full_disk_test.sh CFGTOOL...   (the command, e.g. "wine cfgtool.exe")
# Needs root to mount a tmpfs; without it it says why and is skipped (77).
set -u
skip() {
  echo "SKIPPED: $* (the full-disk test mounts a small tmpfs, which needs root)"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "not root"
command -v mountpoint >/dev/null 2>&1 || skip "no mountpoint"
work=$(mktemp -d "${TMPDIR:-/tmp}/tobrelfin-full-disk.XXXXXX") || exit 1
disk=$work/disk
mkdir -p "$disk"
cleanup() {
  mountpoint -q "$disk" && umount "$disk"
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
mount -t tmpfs -o size=1m tmpfs "$disk" 2>/dev/null || skip "the tmpfs mount was refused"
"$@" example example.cfg >/dev/null 2>&1 && "$@" export example.cfg example.toml >/dev/null 2>&1 ||
  { echo "FAIL: the example could not be written"; exit 1; }
# A text of many sets: far more than the room left.
{
  cat example.toml
  i=0
  while [ "$i" -lt 200 ]; do
    i=$((i + 1))
    printf '\n[[set]]\nname = "Filler %d"\n' "$i"
  done
} > big.toml
printf 'the old configuration\n' > "$disk/Tobrelfin.cfg"
dd if=/dev/zero of="$disk/filler" bs=4k status=none 2>/dev/null
truncate -s -8K "$disk/filler"
"$@" import big.toml "$disk/Tobrelfin.cfg" --force > out.txt 2> err.txt
status=$?
tr -d '\r' < err.txt > err.clean
failed=0
[ "$status" -eq 3 ] || { echo "FAIL: exit status $status, not 3"; failed=1; }
grep -q "No space left on device" err.clean || { echo "FAIL: the reason is not told:"; cat err.clean; failed=1; }
[ "$(cat "$disk/Tobrelfin.cfg")" = "the old configuration" ] || { echo "FAIL: the old file changed"; failed=1; }
left=$(ls -A "$disk" | grep -v -x -e Tobrelfin.cfg -e filler)
[ -z "$left" ] || { echo "FAIL: left beside it: $left"; failed=1; }
echo "full disk: exit $status, $(head -1 err.clean)"
exit "$failed"
