// What the benchmark programs share: each measured case is a loop of its
// own, so that Google Benchmark can time it and callgrind can count exactly
// its instructions (bench/count_instructions.sh), and pairs of cases are
// printed side by side with their ratio after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace Bench {

// A measured case. `Loop` runs `iterations` repetitions of the work and
// nothing else; `Setup` and `Teardown` run outside it.
struct Case {
  const char* Name;
  void (*Setup)();
  void (*Loop)(std::uint64_t iterations);
  void (*Teardown)();
  // Iterations per timed batch: enough to make the call into Loop vanish.
  std::uint64_t Batch;
  // Heap allocations so far, when the program counts them; the timed run
  // then reports allocations per iteration.
  std::uint64_t (*Allocations)();
};

// Registers the case with Google Benchmark and for counting. Returns a dummy
// so that it can initialise a namespace-scope constant.
int Register(const Case& c);

// After the run, prints `slower` / `faster` of the two named cases.
int Compare(const char* label, const char* slower, const char* faster);

// A quick check a loop can make: the benchmark is marked failed if `ok` is
// ever false (a lookup that stopped consuming, a load that failed).
void Check(bool ok, const char* what);

}  // namespace Bench
