#!/bin/sh
# Builds the optimised benchmark preset and runs the dispatch benchmarks.
# Extra arguments go to Google Benchmark (e.g. --benchmark_filter=Hit).
set -eu
cd "$(dirname "$0")/.."
cmake --preset bench
cmake --build --preset bench -j8 --target dispatch_bench
exec build/bench/bench/dispatch_bench "$@"
