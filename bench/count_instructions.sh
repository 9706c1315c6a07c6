#!/usr/bin/env bash
# Counts the instructions of every measured case with callgrind, exactly:
# only the case's loop is counted (--toggle-collect on its MeasuredLoop
# function), and two runs of different lengths cancel whatever the loop does
# once, so the figure is instructions per iteration.
#   bash bench/count_instructions.sh              every case of every program
#   bash bench/count_instructions.sh Lirc Load    only cases whose name holds one of the words
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "count_instructions: valgrind is not installed" >&2; exit 1; }
cmake --preset bench >/dev/null
cmake --build --preset bench -j 6 --target dispatch_bench file_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions counted in one run of NAME with N iterations.
count() {
  local program=$1 name=$2 iterations=$3 out="$work/callgrind.out"
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredLoop*' \
    --callgrind-out-file="$out" "$program" --count="$name:$iterations" >/dev/null 2>"$work/valgrind.log" ||
    { cat "$work/valgrind.log" >&2; return 1; }
  grep -E '^(summary|totals):' "$out" | tail -n 1 | awk '{print $2}'
}

printf '%-46s %16s\n' "case" "instructions"
for program in build/bench/bench/dispatch_bench build/bench/bench/file_bench; do
  while read -r name; do
    if [ $# -gt 0 ]; then
      wanted=0
      for word in "$@"; do [[ $name == *"$word"* ]] && wanted=1; done
      [ $wanted -eq 1 ] || continue
    fi
    # A whole file per iteration, or a single event.
    case $program in *file_bench) small=1 large=2 ;; *) small=1000 large=3000 ;; esac
    a=$(count "$program" "$name" $small)
    b=$(count "$program" "$name" $large)
    printf '%-46s %16s\n' "$name" "$(( (b - a) / (large - small) ))"
  done < <("$program" --list-cases)
done
