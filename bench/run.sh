#!/bin/sh
# Builds the optimised benchmark preset and runs the benchmarks: dispatch,
# then the configuration text beside the binary file. Extra arguments go to
# Google Benchmark (e.g. --benchmark_filter=Hit).
set -eu
cd "$(dirname "$0")/.."
cmake --preset bench
cmake --build --preset bench -j8 --target dispatch_bench config_text_bench
build/bench/bench/dispatch_bench "$@"
build/bench/bench/config_text_bench "$@"
