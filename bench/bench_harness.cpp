/*
 * Runs registered benchmark cases in one of two ways: timed by Google Benchmark, or a single
 * untimed pass of one loop. Registration fills two lists that the rest reads, so it has to happen
 * before main looks at its arguments. In a timed run, Run drives each case, the reporter remembers
 * its time by name, and the ratios are looked up in those times at the end. A failed check reaches
 * both ways through one shared message.
 */
#include "bench/bench_harness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace Bench {
namespace {

// A deque: registered cases keep their addresses.
std::deque<Case>& Cases() {
  // Built on first use, so a registration made while another source file's globals are initialised
  // finds a live list.
  static std::deque<Case> cases;
  return cases;
}

struct Comparison {
  const char* Label;
  const char* Slower;
  const char* Faster;
};
std::vector<Comparison>& Comparisons() {
  static std::vector<Comparison> comparisons;
  return comparisons;
}

// The first failed check of the current case, or null. Only the pointer is kept, so the text must
// outlive the run.
const char* failure = nullptr;

void Run(benchmark::State& state, const Case* c) {
  // Cleared before Setup, so a check that fails there counts against this case and an earlier
  // case's failure does not.
  failure = nullptr;
  c->Setup();
  std::uint64_t allocations = 0;
  while (state.KeepRunningBatch(static_cast<benchmark::IterationCount>(c->Batch))) {
    // Sampled around Loop alone, so allocations made by Setup and Teardown stay out of the total.
    const std::uint64_t before = c->Allocations != nullptr ? c->Allocations() : 0;
    c->Loop(c->Batch);
    if (c->Allocations != nullptr) allocations += c->Allocations() - before;
  }
  c->Teardown();
  state.SetItemsProcessed(state.iterations());
  if (c->Allocations != nullptr)
    state.counters["allocs/event"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  if (failure != nullptr) state.SkipWithError(failure);
}

// 9999 stays "9999.0 ns", 12345 becomes "12.3 us" and 2500000 becomes "2.50 ms".
std::string Shown(double nanoseconds) {
  char text[32];
  if (nanoseconds >= 1e6)
    std::snprintf(text, sizeof text, "%.2f ms", nanoseconds / 1e6);
  else if (nanoseconds >= 1e4)
    std::snprintf(text, sizeof text, "%.1f us", nanoseconds / 1e3);
  else
    std::snprintf(text, sizeof text, "%.1f ns", nanoseconds);
  return text;
}

// Keeps the time per iteration of every case for the comparison table.
class ComparingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // A failed run leaves no time behind, so its comparison is dropped. Repetitions share a name,
    // and the last one overwrites the others.
    for (const Run& run : runs)
      if (!run.error_occurred && run.iterations > 0)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();  // nanoseconds, the default unit
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintComparisons() const {
    if (Comparisons().empty()) return;
    std::printf("\n%-56s %12s %12s %8s\n", "side by side, this run", "slower", "faster", "ratio");
    for (const Comparison& c : Comparisons()) {
      auto slower = Find(c.Slower), faster = Find(c.Faster);
      if (slower == times_.end() || faster == times_.end()) continue;  // filtered out
      std::printf("%-56s %12s %12s %7.2fx\n", c.Label, Shown(slower->second).c_str(), Shown(faster->second).c_str(),
                  slower->second / faster->second);
    }
  }

 private:
  // The median of repeated runs when there is one.
  std::map<std::string, double>::const_iterator Find(const std::string& name) const {
    // Relies on Google Benchmark adding "_median" to the name of that aggregate.
    auto median = times_.find(name + "_median");
    return median != times_.end() ? median : times_.find(name);
  }
  std::map<std::string, double> times_;
};

// --count=NAME:N runs only the loop of case NAME, N times, for callgrind.
int Count(const char* argument) {
  // Splits at the last colon, so a name may contain colons itself: "a:b:100" runs case "a:b" 100
  // times.
  const char* colon = std::strrchr(argument, ':');
  if (colon == nullptr) return 2;
  const std::string name(argument, static_cast<std::size_t>(colon - argument));
  const std::uint64_t iterations = std::strtoull(colon + 1, nullptr, 10);
  for (const Case& c : Cases()) {
    if (name != c.Name) continue;
    c.Setup();
    c.Loop(iterations);
    c.Teardown();
    if (failure != nullptr) std::fprintf(stderr, "%s: %s\n", c.Name, failure);
    return failure != nullptr ? 1 : 0;
  }
  std::fprintf(stderr, "no case named %s\n", name.c_str());
  return 2;
}

}  // namespace

int Register(const Case& c) {
  Cases().push_back(c);
  // The address is taken from the stored copy, because the caller's Case may be a temporary.
  benchmark::RegisterBenchmark(c.Name, Run, &Cases().back());
  return 0;
}

int Compare(const char* label, const char* slower, const char* faster) {
  Comparisons().push_back({label, slower, faster});
  return 0;
}

void Check(bool ok, const char* what) {
  if (!ok && failure == nullptr) failure = what;
}

}  // namespace Bench

int main(int argc, char** argv) {
  // Both options are handled before Initialize, since the library does not know them and they
  // would be rejected as unrecognized.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--count=", 8) == 0) return Bench::Count(argv[i] + 8);
    if (std::strcmp(argv[i], "--list-cases") == 0) {
      for (const Bench::Case& c : Bench::Cases()) std::printf("%s\n", c.Name);
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Bench::ComparingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintComparisons();
  benchmark::Shutdown();
  return 0;
}
