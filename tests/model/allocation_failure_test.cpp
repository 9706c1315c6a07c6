// Every model operation that allocates either succeeds completely or fails
// with no change when memory runs out at any one of its allocations.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "tests/model/model_fixtures.h"
#include "tests/support/test_allocator.h"

namespace {
// Type and flags go in as numbers; the strings and the set index are added only for the two types
// that carry them, so Run and Set are read only when the type says they are in use.
std::string Describe(const Action& a) {
  std::ostringstream out;
  out << int(a.Type) << '/' << int(a.Flags);
  if (a.Type == ActionType::RunProgram)
    out << '[' << Shown(a.Run.Program) << '|' << Shown(a.Run.Parameters) << '|' << Shown(a.Run.Directory) << ']';
  if (a.Type == ActionType::ControlSetAction) out << '@' << a.Set.SetIndex;
  return out.str();
}

// Flattens the list into one string, so that a single comparison finds a change in the sets, their
// key maps and sequences, the process map or the settings. The button and event numbers make the
// same action read differently when it sits on another button.
std::string Describe(const ControlSetList& list) {
  std::ostringstream out;
  out << list.Count << ' ' << list.Current << ';';
  for (std::int32_t i = 0; i < list.Count; ++i) {
    const ControlSet& set = *list.Items[i];
    out << Shown(set.Name) << ':';
    for (const KeyMapEntry& entry : set.Keys.Entries)
      if (entry.Action.Type != ActionType::NoAction)
        out << int(entry.Button) << ',' << int(entry.Event) << '=' << Describe(entry.Action) << ' ';
    for (std::uint32_t s = 0; s < set.Sequences.Count; ++s) {
      const Sequence& q = set.Sequences.Items[s];
      out << '<';
      for (std::uint32_t b = 0; b < q.Length; ++b) out << int(q.Buttons[b]) << ' ';
      out << Describe(q.Action) << '>';
    }
    out << ';';
  }
  for (std::int32_t i = 0; i < list.Processes.Count; ++i)
    out << Shown(list.Processes.Items[i].PathSuffix) << '>' << list.Processes.Items[i].SetIndex << ' ';
  const ConfigSettings& settings = list.Settings;
  out << "settings " << settings.FollowForeground << int(settings.WhenNothingMatches) << settings.NoteOnSetChange
      << settings.NoteDurationMs << ':';
  for (std::uint32_t i = 0; i < settings.UnknownSize; ++i) out << int(settings.UnknownRecords[i]) << ' ';
  return out.str();
}

// Gives the list three sets whose names depend on the prefix, as do some of the settings, so lists
// filled with "Src" and "Old" have different descriptions. The ASSERT macros return from this
// helper only; the calling test goes on.
void Fill(ControlSetList& list, const char* prefix) {
  for (int i = 0; i < 3; ++i) {
    std::string name = std::string(prefix) + std::to_string(i);
    ControlSet* set = list.AddNamed(name.c_str());
    ASSERT_NE(set, nullptr);
    // The middle set passes null parameters, so a copy also meets a program action that lacks one
    // of its strings.
    MakeRunProgram(set->Keys.Entries[i].Action, "prog.exe", i == 1 ? nullptr : "-p", "dir");
    MakeSetAction(set->Keys.Entries[i + 10].Action, i, ControlSetMode::Activate);
    Sequence* sequence = set->Sequences.Append();
    ASSERT_NE(sequence, nullptr);
    const ButtonCode codes[] = {1, 2, 3};
    ASSERT_TRUE(sequence->SetButtons(codes, 3));
    MakeRunProgram(sequence->Action, "seq.exe", nullptr, nullptr);
    // A copy stopped part-way leaves records behind the one that failed:
    // one without strings, and one more with them, after it.
    const ButtonCode more[] = {4, 5};
    for (int k = 0; k < 2; ++k) {
      sequence = set->Sequences.Append();
      ASSERT_NE(sequence, nullptr);
      ASSERT_TRUE(sequence->SetButtons(more, 2 - k));
      if (k == 0)
        MakeSetAction(sequence->Action, i, ControlSetMode::DeferTo);
      else
        MakeRunProgram(sequence->Action, "late.exe", "-q", nullptr);
    }
  }
  ASSERT_NE(list.Processes.Add("a.exe", 1), nullptr);
  ASSERT_NE(list.Processes.Add("b.exe", 2), nullptr);
  list.SetCurrent(1);
  // Settings with a record of a newer build, which the copy allocates for.
  list.Settings.FollowForeground = prefix[0] == 'S';
  // The last byte is 'S' or 'O' by the prefix, so the records of source and target differ in the
  // description.
  const std::uint8_t record[] = {9, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(prefix[0])};
  ASSERT_TRUE(list.Settings.KeepUnknown(record, sizeof record));
}

// Runs `operation` with the n-th allocation failing, for n = 0, 1, ... until
// it gets through without a refusal. Each failed run must report failure and
// leave `subject` described as before; the successful one must report success.
void ExpectAllOrNothing(const ControlSetList& subject, const std::function<bool()>& operation,
                        int maxAllocations = 5000) {
  const std::string before = Describe(subject);
  for (int n = 0; n < maxAllocations; ++n) {
    FailingAllocator::FailAfter(static_cast<std::uint64_t>(n));
    const bool ok = operation();
    // Disarmed before the checks, which describe the list again and build messages, so that the
    // refusals and the count concern the operation alone.
    FailingAllocator::Disarm();
    if (!FailingAllocator::Refused()) {
      EXPECT_TRUE(ok) << "no allocation was refused, yet the operation failed";
      // An operation with two allocations is refused at n = 0 and n = 1 and gets through at n = 2
      // with a count of 2; one that allocates nothing gets through at n = 0.
      EXPECT_EQ(FailingAllocator::AllocationsSinceArmed(), static_cast<std::uint64_t>(n))
          << "the sweep must have refused every allocation the operation makes";
      return;
    }
    ASSERT_FALSE(ok) << "success reported although allocation " << n << " was refused";
    ASSERT_EQ(Describe(subject), before) << "changed after allocation " << n << " was refused";
  }
  FAIL() << "the operation never got through";
}
}  // namespace

TEST(AllocationFailure, ListCopyIsAllOrNothing) {
  ControlSetList source, target;
  Fill(source, "Src");
  // The target has contents of its own, so a failed copy that had already cleared or replaced part
  // of them is noticed.
  Fill(target, "Old");
  ExpectAllOrNothing(target, [&] { return target.CopyFrom(source); });
  EXPECT_EQ(Describe(target), Describe(source));
}

TEST(AllocationFailure, AddingSetsIsAllOrNothing) {
  ControlSetList list;
  Fill(list, "Set");
  ExpectAllOrNothing(list, [&] { return list.AddNamed("Fresh") != nullptr; });
  // The refused runs left the count at 3, so the one success brings it to 4.
  EXPECT_EQ(list.Count, 4);
  ExpectAllOrNothing(list, [&] { return list.AddCopy("Copy", *list.GetItem(0)) != nullptr; });
  EXPECT_EQ(list.Count, 5);
}

TEST(AllocationFailure, SequenceProcessAndNameEditsAreAllOrNothing) {
  ControlSetList list;
  Fill(list, "Set");
  ControlSet& set = *list.GetItem(0);
  ExpectAllOrNothing(list, [&] { return set.Sequences.Append() != nullptr; });
  // Taken after the sweep, when the appended sequence is the last one: index 3, behind the three
  // from Fill.
  Sequence& sequence = set.Sequences.Items[set.Sequences.Count - 1];
  const ButtonCode codes[] = {7, 8, 9, 10};
  ExpectAllOrNothing(list, [&] { return sequence.SetButtons(codes, 4); });
  ExpectAllOrNothing(list, [&] { return set.Sequences.Items[0].CopyFrom(list.GetItem(1)->Sequences.Items[0]); });
  // Fill used entries 0 and 10 of this set, so entry 20 enters the description only once the copy
  // succeeds.
  ExpectAllOrNothing(list, [&] { return set.Keys.Entries[20].Action.CopyFrom(set.Keys.Entries[0].Action); });
  ExpectAllOrNothing(list, [&] { return list.Processes.Add("c.exe", 0) != nullptr; });
  ExpectAllOrNothing(list, [&] { return set.Rename("Renamed"); });
  EXPECT_STREQ(set.Name, "Renamed");
}
