#!/bin/sh
# Builds the optimised benchmark preset and runs the benchmarks: dispatch,
# then the configuration text beside the binary file; then the main dialog's
# benchmark under Wine (the win32 build, its test prefix and an Xvfb of its
# own). Extra arguments go to Google Benchmark (e.g.
# --benchmark_filter=Hit). Timings under Wine vary with the machine's load:
# compare runs on a quiet machine.
set -eu
cd "$(dirname "$0")/.."
cmake --preset bench
cmake --build --preset bench -j8 --target dispatch_bench config_text_bench
build/bench/bench/dispatch_bench "$@"
build/bench/bench/config_text_bench "$@"

echo
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j8 --target dialog_bench >/dev/null
WINEPREFIX="$PWD/build/win32/wineprefix" WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
sh scripts/prepare_prefix.sh >/dev/null
sh scripts/with_xvfb.sh sh -c 'wine build/win32/bench/dialog_bench.exe 10; status=$?; wineserver -w; exit $status'
