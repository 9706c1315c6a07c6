#!/bin/sh
# The same sources give the same archive: a second build folder, configured
# alike, makes the package again, and its bytes equal ARCHIVE's. When they do
# not, the listing of both shows the members that differ.
#   reproducible_test.sh SOURCE AGAIN_DIR ARCHIVE WINEPREFIX TOOLCHAIN BUILD_TYPE
set -u
source=$1 again=$2 archive=$3 prefix=$4 toolchain=$5 type=$6
rm -rf "$again"
cmake -S "$source" -B "$again" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE="$type" \
  -DTOBRELFIN_TESTS=OFF -DTOBRELFIN_PACKAGE_DIR="$again" -DTOBRELFIN_PACKAGE_WINEPREFIX="$prefix" >"$again.log" 2>&1 &&
  cmake --build "$again" --target package -j "$(nproc)" >>"$again.log" 2>&1
status=$?
if [ $status -ne 0 ]; then
  tail -n 30 "$again.log"
  echo "FAIL: the second build of the package failed (status $status)"
  exit 1
fi
second="$again/${archive##*/}"
if ! cmp "$archive" "$second"; then
  # The listing's CRC column names the members that differ.
  unzip -v "$archive" | sed 1d >"$again/first.txt"
  unzip -v "$second" | sed 1d >"$again/second.txt"
  diff "$again/first.txt" "$again/second.txt"
  echo "FAIL: two builds of the same sources gave different archives; the second stays in $again"
  exit 1
fi
rm -rf "$again" "$again.log"
echo "Two builds gave the same archive: $(sha256sum "$archive" | cut -d' ' -f1)"
