#!/usr/bin/env bash
# Runs every test of Tobrelfin: the native tests under sanitizers, the
# Windows tests under Wine (the display tests side by side, each on an Xvfb
# and in a Wine prefix of its own), a short pass of the benchmarks, and a
# bounded fuzz run of the configuration-file reader and of the configuration
# text. CTest runs as many tests at once as there are processors; a display
# test counts for two (its Xvfb and Wine server beside it).
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh || exit 1
jobs=$(nproc)
passed=0
failed=0
status=0

# Runs one CTest preset and adds its counts to the totals.
run_ctest() {
  local preset=$1 log
  shift
  log=$(mktemp)
  ctest --preset "$preset" -j "$jobs" "$@" 2>&1 | tee "$log"
  local line total fails
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    echo "test: no test summary from the $preset tests" >&2
    failed=$((failed + 1))
    status=1
  else
    fails=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
    passed=$((passed + total - fails))
    failed=$((failed + fails))
    [ "$fails" -eq 0 ] || status=1
  fi
  rm -f "$log"
}

build() {
  local preset=$1
  echo "== building $preset"
  # A warning fails the run, so none piles up unseen.
  if ! { cmake --preset "$preset" -DTOBRELFIN_WERROR=ON >/dev/null && cmake --build --preset "$preset" -j "$jobs"; }; then
    echo "test: the $preset build failed" >&2
    failed=$((failed + 1))
    status=1
    return 1
  fi
}

if build native; then
  echo "== native tests"
  run_ctest native
fi

if build win32; then
  echo "== Windows tests under Wine"
  # Real mouse and keyboard input under Wine and Xvfb is occasionally lost
  # while a window is still being activated; a test that fails gets one more
  # run, and one that fails twice fails the run.
  run_ctest win32 --repeat until-pass:2
fi

# The benchmarks must keep building and running; their numbers are read by
# people (bench/run.sh), not checked here.
if build bench; then
  echo "== benchmarks, one short pass"
  if build/bench/bench/dispatch_bench --benchmark_min_time=0.01 &&
     build/bench/bench/file_bench --benchmark_min_time=0.01 &&
     build/bench/bench/config_text_bench --benchmark_min_time=0.01 &&
     build/bench/bench/sheet_bench --benchmark_min_time=0.01; then
    passed=$((passed + 1))
  else
    echo "test: the benchmarks did not run through" >&2
    failed=$((failed + 1))
    status=1
  fi
fi

echo "== fuzzing the configuration reader and the configuration text"
if bash tests/fuzz/run.sh; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi

echo
echo "all: $passed passed, $failed failed"
exit $status
