#!/bin/sh
# What a power cut right after a save returns leaves: the target lives on a
# small ext4 image mounted through a loop device; the moment the save
# returns, the image file is copied (what had reached the "disk"), then
# journal-replayed with e2fsck and read. Every save must be there.
#   power_cut_test.sh CFGTOOL...   (the command, e.g. "wine cfgtool.exe")
# Needs root and loop devices; without them it says why and is skipped (77).
set -u
skip() {
  echo "SKIPPED: $* (the power-cut test needs root, loop devices, mkfs.ext4 and e2fsck)"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "not root"
[ -e /dev/loop-control ] || skip "no /dev/loop-control"
for tool in losetup mkfs.ext4 e2fsck mount umount mountpoint; do
  command -v "$tool" >/dev/null 2>&1 || skip "no $tool"
done
trials=${TOBRELFIN_POWER_CUTS:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/tobrelfin-power-cut.XXXXXX") || exit 1
mnt=$work/mnt
chk=$work/chk
mkdir -p "$mnt" "$chk"
cleanup() {
  mountpoint -q "$mnt" && umount "$mnt"
  mountpoint -q "$chk" && umount "$chk"
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
"$@" example example.cfg >/dev/null 2>&1 && "$@" export example.cfg example.toml >/dev/null 2>&1 ||
  { echo "FAIL: the example could not be written"; exit 1; }
truncate -s 32M probe.img && mkfs.ext4 -q -F probe.img && mount -o loop probe.img "$mnt" 2>/dev/null ||
  skip "a loop mount was refused"
umount "$mnt"
durable=0 leftovers=0
i=0
while [ "$i" -lt "$trials" ]; do
  i=$((i + 1))
  rm -f disk.img cut.img
  truncate -s 32M disk.img && mkfs.ext4 -q -F disk.img && mount -o loop disk.img "$mnt" || exit 1
  printf 'the old configuration\n' > "$mnt/Tobrelfin.cfg"
  sync
  if ! "$@" import example.toml "$mnt/Tobrelfin.cfg" --force >/dev/null 2>&1; then
    echo "FAIL: trial $i: the save failed"
    exit 1
  fi
  # The power goes: only what the disk holds now counts.
  cp disk.img cut.img
  umount "$mnt"
  e2fsck -fy cut.img >/dev/null 2>&1
  mount -o loop,ro cut.img "$chk" || exit 1
  if cmp -s example.cfg "$chk/Tobrelfin.cfg"; then
    durable=$((durable + 1))
  else
    echo "trial $i: after the cut the target is not the saved file"
  fi
  left=$(ls -A "$chk" | grep -v -x -e Tobrelfin.cfg -e lost+found | wc -l)
  leftovers=$((leftovers + left))
  umount "$chk"
done
echo "power cuts right after a save returned: $durable of $trials saves durable, $leftovers leftovers"
[ "$durable" -eq "$trials" ] && [ "$leftovers" -eq 0 ]
