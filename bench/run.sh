#!/bin/sh
# Builds the optimised benchmark preset and runs the benchmarks: dispatch
# beside LIRC, the configuration file beside plain stdio (medians of five
# runs: disk times vary), the configuration text beside the binary file,
# cfgtool's sheet of a large configuration (medians of five runs);
# then the dialogs' benchmark under Wine beside their floors (the win32
# build, its test prefix and an Xvfb of its own), what the note of a set
# change costs HandleKey there, and what the sets lock costs. The first two and the
# dialogs' end with their side-by-side ratios. Extra arguments go to
# Google Benchmark (e.g. --benchmark_filter=Lirc).
# Timings under Wine vary with the machine's load: compare runs on a quiet
# machine. Instruction counts: bash bench/count_instructions.sh; the DLL's
# start-up under Wine: bash bench/wine_startup.sh
set -eu
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j 6 --target dispatch_bench file_bench config_text_bench sheet_bench
build/bench/bench/dispatch_bench "$@"
build/bench/bench/file_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
build/bench/bench/config_text_bench "$@"
build/bench/bench/sheet_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"

echo
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j8 --target dialog_bench note_cost sets_lock_cost >/dev/null
WINEPREFIX="$PWD/build/win32/wineprefix" WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
sh scripts/prepare_prefix.sh >/dev/null
sh scripts/with_xvfb.sh sh -c 'wine build/win32/bench/dialog_bench.exe 10; status=$?; wineserver -w; exit $status'
# The note of a set change: a push that hands one over, beside one that does not.
sh scripts/with_xvfb.sh sh -c 'wine build/win32/bench/note_cost.exe "$(winepath -w build/win32/Tobrelfin.dll)" 2000;
  status=$?; wineserver -w; exit $status'
# The sets lock: the system's, as every press takes it.
wine build/win32/bench/sets_lock_cost.exe
wineserver -w
