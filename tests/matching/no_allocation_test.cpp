// The button path must not allocate: matching and key synthesis run on the
// host's thread for every push, where running out of memory is no option.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "model/control_set.h"
#include "runtime/keyboard.h"
#include "tests/matching/matching_fixtures.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/test_allocator.h"

namespace {
struct alignas(64) OverAligned {
  char bytes[64];
};

// Stores each pointer where the optimiser must assume it is read, so that no
// new and delete pair below is elided.
void* volatile escaped;
template <typename T>
T* Escape(T* p) {
  escaped = p;
  return p;
}
}  // namespace

// Without this, a count of zero below could mean the counter is not in place.
TEST(NoAllocation, EveryAllocationFormIsCounted) {
  CountingAllocator::Start();
  int* single = Escape(new int(1));
  int* array = Escape(new int[3]);
  int* quiet = Escape(new (std::nothrow) int(2));
  int* quietArray = Escape(new (std::nothrow) int[3]);
  OverAligned* aligned = Escape(new OverAligned);
  OverAligned* alignedArray = Escape(new OverAligned[2]);
  OverAligned* quietAligned = Escape(new (std::nothrow) OverAligned);
  OverAligned* quietAlignedArray = Escape(new (std::nothrow) OverAligned[2]);
  CountingAllocator::Stop();
  EXPECT_EQ(CountingAllocator::Count(), 8u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(alignedArray) % 64, 0u);
  delete single;
  delete[] array;
  delete quiet;
  delete[] quietArray;
  delete aligned;
  delete[] alignedArray;
  delete quietAligned;
  delete[] quietAlignedArray;
}

TEST(NoAllocation, FeedSequence) {
  ControlSet* set = ControlSet::CreateNamed("Music");
  ASSERT_NE(set, nullptr);
  SequenceMap& map = set->Sequences;
  BuildMap(map, {{1, 2}, {1, 1, 2}, {3}, {}, {4, 5, 6, 7}, {2, 3}, {8, 9, 8, 9, 10}});
  map.Items[5].Action.Flags = 0;  // a disabled one among them
  struct Push {
    ButtonCode button;
    std::uint32_t tick;
  } pushes[] = {{1, 100},   {1, 200},   {2, 300},   {3, 400},         {4, 500},  {5, 600},   {6, 700},
                {7, 800},   {8, 900},   {9, 1000},  {8, 1100},        {9, 1200}, {10, 1300}, {4, 1400},
                {5, 90000}, {6, 90100}, {1, 90200}, {2, 0xFFFFFFF0u}, {1, 0x10}, {2, 0x20}};
  map.Suppress = SuppressMode::OnPartial;
  std::uint32_t completions = 0, partials = 0;

  CountingAllocator::Start();
  for (const Push& push : pushes) {
    Sequence* completed;
    const bool suppress = set->FeedSequence(push.button, push.tick, &completed);
    if (completed != nullptr) {
      ++completions;
    } else if (suppress) {
      ++partials;
    }
  }
  CountingAllocator::Stop();

  EXPECT_EQ(CountingAllocator::Count(), 0u);
  // The pushes must have reached every outcome for the count to mean anything.
  EXPECT_GE(completions, 4u);
  EXPECT_GE(partials, 4u);
  delete set;
}

TEST(NoAllocation, SynthesizeKeys) {
  FakeDesktop::Reset();
  FakeDesktop::Get().KeyStates[0x11] = static_cast<std::int16_t>(0x8000);  // Control held
  std::vector<Action> actions;
  for (std::uint8_t stroke : {0, 1, 2, 3}) {
    for (std::uint8_t modifiers : {0, 1, 7, 0xFF}) {
      Action action;
      action.Reset(ActionType::UseKeyboard);
      action.Keys = {0x41, modifiers, static_cast<KeyStroke>(stroke)};
      actions.push_back(action);
    }
  }

  CountingAllocator::Start();
  for (const Action& action : actions) SynthesizeKeys(action);
  CountingAllocator::Stop();

  EXPECT_EQ(CountingAllocator::Count(), 0u);
  EXPECT_EQ(FakeDesktop::Get().SendCalls, actions.size());
}

TEST(NoAllocation, FeedSequenceThroughTheIndex) {
  ControlSet* set = ControlSet::CreateNamed("Music");
  ASSERT_NE(set, nullptr);
  SequenceMap& map = set->Sequences;
  BuildMap(map, {{1, 2}, {1, 1, 2}, {3}, {}, {4, 5, 6, 7}, {2, 3}, {8, 9, 8, 9, 10}});
  map.Items[5].Action.Flags = 0;
  map.Suppress = SuppressMode::OnPartial;
  ASSERT_TRUE(map.IndexForMatching());
  const ButtonCode buttons[] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 9, 10, 4, 5, 6, 1, 2, 1, 2};
  std::uint32_t completions = 0, partials = 0, tick = 0xFFFFF000u;

  CountingAllocator::Start();
  for (ButtonCode button : buttons) {
    Sequence* completed;
    tick += 700;  // across the wrap of the tick count
    const bool suppress = set->FeedSequence(button, tick, &completed);
    completions += completed != nullptr;
    partials += completed == nullptr && suppress;
  }
  CountingAllocator::Stop();

  EXPECT_EQ(CountingAllocator::Count(), 0u);
  EXPECT_TRUE(map.IsIndexed());
  EXPECT_GE(completions, 4u);
  EXPECT_GE(partials, 4u);
  delete set;
}
