#!/usr/bin/env bash
# The DLL's start-up under Wine with a 1 MB configuration beside the
# start-up without one, interleaved, medians of the runs:
#   - the first LoadLibrary of a fresh process, as the host loads the
#     plug-in (Wine loads the system DLLs it imports too);
#   - a LoadLibrary once the system DLLs are in (the median of 15 loads and
#     frees in one process): the plug-in's own start-up, reading the file,
#     indexing the sequences and making the working copy;
#   - the whole process, Wine's own start included.
# then the steps of start-up with the 1 MB file, one by one.
# Times vary with the machine's load; run it on a quiet machine.
#   bash bench/wine_startup.sh [runs]      (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j 6 --target tobrelfin_plugin wine_startup >/dev/null
export WINEPREFIX="$PWD/build/win32/wineprefix" WINEDEBUG=-all
sh scripts/prepare_prefix.sh >/dev/null
dll=$(winepath -w build/win32/Tobrelfin.dll 2>/dev/null)
probe=build/win32/bench/wine_startup.exe

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/none" "$work/large"
# 180 sets of 300 sequences: about 1 MB.
wine "$probe" --make "$(winepath -w "$work/large/Tobrelfin.cfg")" 180
bytes=$(stat -c %s "$work/large/Tobrelfin.cfg")

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for ((i = 0; i < runs; ++i)); do
  for kind in none large; do
    start=$(date +%s%N)
    load=$(wine "$probe" --load "$dll" "$(winepath -w "$work/$kind")" | tr -d "\r")
    end=$(date +%s%N)
    echo "$load" >>"$work/$kind.load"
    echo "$(( (end - start) / 1000 ))" | awk '{ print $1 / 1000 }' >>"$work/$kind.process"
    wine "$probe" --load "$dll" "$(winepath -w "$work/$kind")" 15 | tr -d "\r" >>"$work/$kind.again"
  done
done

printf 'Tobrelfin.dll start-up under Wine, medians of %d interleaved runs (file: %d bytes)\n' "$runs" "$bytes"
printf '%-34s %12s %12s %8s\n' "" "no file" "1 MB file" "ratio"
for what in load again process; do
  a=$(median <"$work/none.$what")
  b=$(median <"$work/large.$what")
  case $what in
    load) label="first LoadLibrary of a process" ;;
    again) label="LoadLibrary again (own start-up)" ;;
    *) label="whole process (Wine included)" ;;
  esac
  printf '%-34s %9.1f ms %9.1f ms %7.2fx\n' "$label" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { print b / a }')"
done

# Where the file's share goes: the steps of start-up with the 1 MB file,
# in one process, medians of 25.
printf '\nStart-up steps with the 1 MB file (statically linked, medians of 25)\n'
wine "$probe" --phases "$(winepath -w "$work/large/Tobrelfin.cfg")" 25 | tr -d "\r"
