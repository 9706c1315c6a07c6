// HandleKey on the fake desktop: time and heap allocations per button event,
// beside a baseline of one table lookup and one indirect call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "runtime/dispatch.h"
#include "runtime/plugin_state.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/test_allocator.h"

namespace {

constexpr std::uint8_t HitButton = 5;

void ResetSets() {
  LiveSets.Clear();
  LiveSets.Processes.Clear();
  DefaultSet = nullptr;
  ActiveSet = nullptr;
  FakeDesktop::Reset();
}

// The default set and an active one, as start-up leaves them.
void MakeSets() {
  ResetSets();
  LiveSets.AddNamed("Default");
  LiveSets.AddNamed("Active");
  DefaultSet = LiveSets.GetItem(0);
  ActivateControlSet(1);
}

void EnableNoAction(ControlSet& set, std::uint8_t button, std::uint8_t event) {
  Action& action = set.Keys.GetEntry(button, event)->Action;
  action.Reset(ActionType::NoAction);
  action.Flags |= ActionEnabled;
}

// Runs `event` through HandleKey and reports allocations per event.
void Measure(benchmark::State& state, std::uint32_t event) {
  std::uint32_t consumed = 0;
  if (CountingAllocator::Total() == 0) state.SkipWithError("the allocation counter is not in place");
  const std::uint64_t before = CountingAllocator::Total();
  for (auto _ : state) {
    std::uint32_t button = HitButton;
    benchmark::DoNotOptimize(button);
    consumed += HandleKey(0, button, event);
  }
  const std::uint64_t made = CountingAllocator::Total() - before;
  benchmark::DoNotOptimize(consumed);
  state.counters["allocs/event"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
  if (consumed != state.iterations()) state.SkipWithError("an event was not consumed");
}

void BM_KeyMapHitInActiveSet(benchmark::State& state) {
  MakeSets();
  EnableNoAction(*ActiveSet, HitButton, EventHeld);
  Measure(state, EventHeld);
  ResetSets();
}
BENCHMARK(BM_KeyMapHitInActiveSet);

void BM_MissFallsThroughToDefaultSet(benchmark::State& state) {
  MakeSets();
  EnableNoAction(*DefaultSet, HitButton, EventHeld);
  Measure(state, EventHeld);
  ResetSets();
}
BENCHMARK(BM_MissFallsThroughToDefaultSet);

// 300 enabled two-button sequences in each set; the pushed button begins six
// of them and ends none, so every push keeps six attempts in progress and
// both sets are fed. Suppress is off, so the key map then consumes the push.
void AddSequences(ControlSet& set) {
  set.Sequences.Suppress = SuppressMode::Never;
  for (int i = 0; i < 300; ++i) {
    Sequence* sequence = set.Sequences.Append();
    const ButtonCode buttons[2] = {static_cast<ButtonCode>(i % 50), static_cast<ButtonCode>(50 + i % 10)};
    sequence->SetButtons(buttons, 2);
    sequence->Action.Flags |= ActionEnabled;
  }
}

void BM_PushedThrough300SequencesInBothSets(benchmark::State& state) {
  MakeSets();
  AddSequences(*ActiveSet);
  AddSequences(*DefaultSet);
  LiveSets.IndexForMatching();  // as start-up and every commit do
  EnableNoAction(*ActiveSet, HitButton, EventPushed);
  Measure(state, EventPushed);
  ResetSets();
}
BENCHMARK(BM_PushedThrough300SequencesInBothSets);

// The floor for a key-map hit: index a table by button and event and call
// through a pointer.
using Handler = bool (*)(const Action&);
__attribute__((noinline)) bool Consume(const Action& action) { return action.Type == ActionType::NoAction; }
Handler handlers[KeyMapSize];
Action actions[KeyMapSize];

void BM_BaselineTableLookupAndIndirectCall(benchmark::State& state) {
  for (Handler& handler : handlers) handler = Consume;
  Handler* table = handlers;
  benchmark::DoNotOptimize(table);
  std::uint32_t consumed = 0;
  const std::uint64_t before = CountingAllocator::Total();
  for (auto _ : state) {
    std::uint32_t button = HitButton, event = EventHeld;
    benchmark::DoNotOptimize(button);
    benchmark::DoNotOptimize(event);
    const std::uint32_t index = (button & 0xFF) * EventCount + (event & 0xFF);
    consumed += table[index](actions[index]);
  }
  benchmark::DoNotOptimize(consumed);
  state.counters["allocs/event"] =
      benchmark::Counter(static_cast<double>(CountingAllocator::Total() - before), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BaselineTableLookupAndIndirectCall);

}  // namespace

BENCHMARK_MAIN();
