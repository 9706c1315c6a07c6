#!/usr/bin/env bash
# Builds the fuzzers and runs each for a bounded time on the checked-in seeds:
# the configuration-file reader and, at the same time, the configuration text
# both ways (file to text to file, and text to file to text). About 35 s in
# all. Any crash, leak, sanitizer report, timeout or running out of memory
# fails the run.
set -uo pipefail
cd "$(dirname "$0")/../.."

reader_seconds=${TOBRELFIN_FUZZ_SECONDS:-35}
text_seconds=${TOBRELFIN_TEXT_FUZZ_SECONDS:-25}
if ! { cmake --preset fuzz -DTOBRELFIN_WERROR=ON >/dev/null &&
       cmake --build --preset fuzz -j "$(nproc)" --target config_fuzzer config_text_fuzzer; }; then
  echo "fuzz: the fuzz build failed" >&2
  exit 1
fi

# New inputs go to a scratch folder; the checked-in seeds are only read.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_fuzzer NAME SECONDS SEED-FOLDER...
run_fuzzer() {
  local name=$1 seconds=$2
  shift 2
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  local log="$work/$name/fuzz.log"
  echo "fuzz: $name for ${seconds} s"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:abort_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build/fuzz/tests/fuzz/$name" \
    -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -print_final_stats=1 -artifact_prefix="$work/$name/artifacts/" \
    "$work/$name/corpus" "$@" >"$log" 2>&1
  local status=$?

  grep -E '^#[0-9]+[[:space:]]+DONE|^Done |stat::number_of_executed_units|stat::peak_rss_mb|stat::new_units_added' "$log"
  if [ $status -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY:' "$log"; then
    echo "fuzz: $name FAILED (exit $status)" >&2
    tail -n 60 "$log" >&2
    for artifact in "$work/$name"/artifacts/*; do
      [ -e "$artifact" ] || continue
      keep="build/fuzz/$(basename "$artifact")"
      cp "$artifact" "$keep" && echo "fuzz: the failing input is kept in $keep" >&2
    done
    return 1
  fi
  echo "fuzz: $name passed, no crash, leak or sanitizer report in ${seconds} s"
}

# Both at once: each runs for its own bounded time, so the run takes the
# longer of the two; their reports follow one after the other.
status=0
run_fuzzer config_fuzzer "$reader_seconds" tests/fuzz/corpus >"$work/reader.out" 2>&1 &
reader=$!
run_fuzzer config_text_fuzzer "$text_seconds" tests/fuzz/corpus tests/fuzz/text_corpus >"$work/text.out" 2>&1 &
text=$!
wait $reader || status=1
wait $text || status=1
cat "$work/reader.out" "$work/text.out"
exit $status
