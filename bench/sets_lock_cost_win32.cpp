// What the sets lock costs a press under Wine: the thread's id
// (GetCurrentThreadId), the system's lock taken and given back, by
// AcquireSRWLockExclusive and by TryAcquireSRWLockExclusive, the seam's lock
// (Desktop::AcquireSetsLock, which tries first) and the seam's lock with the
// holder's bookkeeping (SetsLock), beside a call that does nothing. No other
// thread holds the lock, as on every press but one that meets a commit.
// Nanoseconds per iteration, the median of 15 batches of 1,000,000, the cases
// in turn in each round so that the machine's load meets them alike
// (bench/run.sh runs it):
//   sets_lock_cost
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "runtime/desktop.h"
#include "runtime/sets_lock.h"

namespace {

constexpr int Rounds = 15;
constexpr int Iterations = 1000000;

SRWLOCK Direct = SRWLOCK_INIT;
volatile std::uint32_t Sink = 0;

// The floor: a call that does nothing, out of line as the seam's calls are.
[[gnu::noinline]] void Nothing() { asm volatile(""); }

struct Case {
  const char* Name;
  void (*Body)();
  std::vector<double> Times;
};

double Nanoseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1e9 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main() {
  Case cases[] = {
      {"a call that does nothing", [] { Nothing(); }, {}},
      {"GetCurrentThreadId", [] { Sink = Desktop::CurrentThreadId(); }, {}},
      {"AcquireSRWLockExclusive, Release",
       [] {
         AcquireSRWLockExclusive(&Direct);
         ReleaseSRWLockExclusive(&Direct);
       },
       {}},
      {"TryAcquireSRWLockExclusive, Release",
       [] {
         if (!TryAcquireSRWLockExclusive(&Direct)) AcquireSRWLockExclusive(&Direct);
         ReleaseSRWLockExclusive(&Direct);
       },
       {}},
      {"the seam's lock (tries first)",
       [] {
         Desktop::AcquireSetsLock();
         Desktop::ReleaseSetsLock();
       },
       {}},
      {"SetsLock: the id, the lock, the holder", [] { SetsLock taken; }, {}},
  };
  for (int round = 0; round < Rounds; ++round) {
    for (Case& c : cases) {
      LARGE_INTEGER from, to;
      QueryPerformanceCounter(&from);
      for (int i = 0; i < Iterations; ++i) c.Body();
      QueryPerformanceCounter(&to);
      c.Times.push_back(Nanoseconds(from, to) / Iterations);
    }
  }
  std::printf("sets lock under Wine, ns per iteration (median of %d x %d)\n", Rounds, Iterations);
  for (Case& c : cases) {
    std::sort(c.Times.begin(), c.Times.end());
    std::printf("  %-40s %6.2f\n", c.Name, c.Times[c.Times.size() / 2]);
  }
  return 0;
}
