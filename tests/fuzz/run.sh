#!/usr/bin/env bash
# Builds the configuration-file fuzzer and runs it for about a minute on the
# checked-in seeds. Any crash, leak, sanitizer report, timeout or running out
# of memory fails the run.
set -uo pipefail
cd "$(dirname "$0")/../.."

seconds=${TOBRELFIN_FUZZ_SECONDS:-60}
if ! { cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$(nproc)" --target config_fuzzer; }; then
  echo "fuzz: the fuzz build failed" >&2
  exit 1
fi

# New inputs go to a scratch folder; the checked-in seeds are only read.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
log="$work/fuzz.log"

ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:abort_on_error=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  build/fuzz/tests/fuzz/config_fuzzer \
  -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  "$work/corpus" tests/fuzz/corpus >"$log" 2>&1
status=$?

grep -E '^#[0-9]+[[:space:]]+DONE|^Done |stat::number_of_executed_units|stat::peak_rss_mb|stat::new_units_added' "$log"
if [ $status -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY:' "$log"; then
  echo "fuzz: FAILED (exit $status)" >&2
  tail -n 60 "$log" >&2
  for artifact in "$work"/artifacts/*; do
    [ -e "$artifact" ] || continue
    keep="build/fuzz/$(basename "$artifact")"
    cp "$artifact" "$keep" && echo "fuzz: the failing input is kept in $keep" >&2
  done
  exit 1
fi
echo "fuzz: passed, no crash, leak or sanitizer report in ${seconds} s"
