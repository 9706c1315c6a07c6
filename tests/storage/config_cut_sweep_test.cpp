// The example configuration cut at every length: whatever the file still
// holds whole is loaded as it was, nothing it does not hold is made up, and
// the result and the report say where the file ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "storage/config_load.h"
#include "storage/config_records.h"
#include "storage/config_stream.h"
#include "tests/storage/config_lists.h"
#include "tests/storage/list_summary.h"
#include "tests/storage/serialized.h"
#include "tools/cfgtool/example_config.h"

namespace {
// Where each part of a serialized list ends, measured with the writer.
struct SetLayout {
  std::size_t Start = 0;
  std::size_t NameEnd = 0;
  std::size_t KeyEnd[KeyMapSize] = {};
  std::size_t HeaderEnd = 0;  // of the sequence map
  std::vector<std::size_t> SequenceStart, ButtonsEnd, SequenceEnd;
  std::size_t End = 0;
};

struct FileLayout {
  std::vector<SetLayout> Sets;
  std::size_t ProcessStart = 0;
  std::vector<std::size_t> EntryEnd;
  std::size_t Size = 0;
};

std::size_t ActionSize(const Action& action) {
  ConfigWriter out;
  WriteAction(action, out);
  return out.Size();
}

std::size_t StringSize(const char* text) { return 4 + (text != nullptr ? std::strlen(text) : 0); }

FileLayout Measure(const ControlSetList& list) {
  FileLayout layout;
  std::size_t at = 9;
  for (std::int32_t s = 0; s < list.Count; ++s) {
    const ControlSet& set = *list.Items[s];
    SetLayout part;
    part.Start = at;
    at += StringSize(set.Name);
    part.NameEnd = at;
    for (int i = 0; i < KeyMapSize; ++i) part.KeyEnd[i] = at += 2 + ActionSize(set.Keys.Entries[i].Action);
    part.HeaderEnd = at += 9;
    for (std::uint32_t q = 0; q < set.Sequences.Count; ++q) {
      const Sequence& sequence = set.Sequences.Items[q];
      part.SequenceStart.push_back(at);
      part.ButtonsEnd.push_back(at += 4 + sequence.Length);
      part.SequenceEnd.push_back(at += ActionSize(sequence.Action));
    }
    part.End = at;
    layout.Sets.push_back(part);
  }
  layout.ProcessStart = at;
  at += 4;
  for (std::int32_t e = 0; e < list.Processes.Count; ++e)
    layout.EntryEnd.push_back(at += StringSize(list.Processes.Items[e].PathSuffix) + 4);
  layout.Size = at;
  return layout;
}

// The entry a key map holds for record `i` before any record is read.
std::string FreshKeyEntry(int i) {
  KeyMapEntry entry{};
  entry.Button = static_cast<ButtonCode>(i / EventCount);
  entry.Event = static_cast<ButtonEvent>(i % EventCount);
  return DescribeKeyEntry(entry);
}

std::string ProcessesOf(const ControlSetList& list) {
  const std::string summary = Summary(list);
  return summary.substr(summary.find("processes ["));
}

std::string Ends(const std::string& where) { return "the file ends " + where; }
}  // namespace

TEST(ConfigCutSweep, EveryCutOfTheExampleKeepsWhatItHoldsWhole) {
  ControlSetList whole;
  ASSERT_TRUE(BuildExampleConfiguration(whole));
  whole.SetCurrent(1);  // so that it shows when the stored index is applied
  const std::vector<std::uint8_t> bytes = Serialized(whole);
  const FileLayout layout = Measure(whole);
  ASSERT_EQ(layout.Size, bytes.size());
  ASSERT_EQ(layout.Sets.size(), 3u);

  ControlSetList old;
  MakeOldList(old);
  const std::string oldSummary = Summary(old);
  const std::string oldProcesses = ProcessesOf(old);

  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    ControlSetList list;
    MakeOldList(list);
    LoadReport report{};
    const bool loaded = LoadConfigurationBytes(list, bytes.data(), length, &report);
    const std::string message = report.Message;
    EXPECT_EQ(report.Complete, loaded);
    EXPECT_LE(report.Offset, length);

    if (length == bytes.size()) {
      EXPECT_TRUE(loaded);
      EXPECT_EQ(message, "");
      EXPECT_EQ(Describe(list), Describe(whole));
      continue;
    }
    EXPECT_FALSE(loaded) << "a cut file is reported as damaged";

    // Nothing of a set yet: the list is left as it was.
    if (length < layout.Sets[0].NameEnd) {
      EXPECT_EQ(Summary(list), oldSummary);
      if (length == 0)
        EXPECT_EQ(message, "the file is empty");
      else if (length < 9)
        EXPECT_EQ(message.rfind(Ends("inside its header"), 0), 0u) << message;
      else if (length == 9)
        EXPECT_EQ(message, Ends("before control set 0"));
      else
        EXPECT_EQ(message, Ends("inside control set 0 (its name)"));
      ASSERT_FALSE(::testing::Test::HasFailure());
      continue;
    }

    // The set the cut lies in; 3 for the process map.
    std::size_t cutSet = 0;
    while (cutSet < layout.Sets.size() && length >= layout.Sets[cutSet].End) ++cutSet;
    for (std::size_t s = 0; s < cutSet && s < static_cast<std::size_t>(list.Count); ++s)
      EXPECT_EQ(DescribeSet(*list.Items[s]), DescribeSet(*whole.Items[s])) << "set " << s << " is whole";

    if (cutSet == layout.Sets.size()) {
      EXPECT_EQ(list.Count, whole.Count);
      EXPECT_EQ(list.Current, 1);
      const std::size_t start = layout.ProcessStart;
      if (length < start + 4) {
        EXPECT_EQ(ProcessesOf(list), oldProcesses);
        EXPECT_EQ(message, Ends(length == start ? "before the process map" : "inside the process-map entry count"));
      } else {
        // The entries before the cut, and no part of the one it lies in.
        std::size_t entries = 0;
        while (layout.EntryEnd[entries] <= length) ++entries;
        ASSERT_EQ(list.Processes.Count, static_cast<std::int32_t>(entries));
        for (std::size_t e = 0; e < entries; ++e) {
          EXPECT_STREQ(list.Processes.Items[e].PathSuffix, whole.Processes.Items[e].PathSuffix);
          EXPECT_EQ(list.Processes.Items[e].SetIndex, whole.Processes.Items[e].SetIndex);
        }
        EXPECT_EQ(message, Ends("inside the process map, entry " + std::to_string(entries) + " of 3"));
      }
      ASSERT_FALSE(::testing::Test::HasFailure());
      continue;
    }

    const SetLayout& part = layout.Sets[cutSet];
    const std::string inSet = "inside control set " + std::to_string(cutSet) + " (";
    if (length < part.NameEnd) {
      // Without its whole name the set is not made up.
      EXPECT_EQ(list.Count, static_cast<std::int32_t>(cutSet));
      EXPECT_EQ(list.Current, 0);
      EXPECT_EQ(ProcessesOf(list), oldProcesses);
      EXPECT_EQ(message, length == part.Start ? Ends("before control set " + std::to_string(cutSet) + " of 3")
                                              : Ends(inSet + "its name)"));
      ASSERT_FALSE(::testing::Test::HasFailure());
      continue;
    }

    ASSERT_EQ(list.Count, static_cast<std::int32_t>(cutSet + 1));
    const ControlSet& cut = *list.Items[cutSet];
    const ControlSet& source = *whole.Items[cutSet];
    EXPECT_STREQ(cut.Name, source.Name);
    EXPECT_EQ(ProcessesOf(list), oldProcesses);
    for (int i = 0; i < KeyMapSize; ++i)
      EXPECT_EQ(DescribeKeyEntry(cut.Keys.Entries[i]),
                part.KeyEnd[i] <= length ? DescribeKeyEntry(source.Keys.Entries[i]) : FreshKeyEntry(i))
          << "key-map record " << i;

    if (length < part.HeaderEnd) {
      // Stopped in the key map or the sequence-map header: no sequences.
      EXPECT_EQ(cut.Sequences.Count, 0u);
      EXPECT_EQ(list.Current, 0);
      int record = 0;
      while (record < KeyMapSize && part.KeyEnd[record] <= length) ++record;
      EXPECT_EQ(message, Ends(inSet +
                              (record < KeyMapSize ? "its key map, record " + std::to_string(record)
                                                   : std::string("its sequence map header")) +
                              ")"));
    } else {
      // Stopped among the sequences: the set keeps those the file began.
      EXPECT_EQ(cut.Sequences.Timeout, source.Sequences.Timeout);
      EXPECT_EQ(cut.Sequences.Suppress, source.Sequences.Suppress);
      EXPECT_EQ(list.Current, cutSet >= 1 ? 1 : 0) << "the stored index, when it names a set that was read";
      std::uint32_t begun = 0;
      while (begun < source.Sequences.Count && part.SequenceStart[begun] < length) ++begun;
      ASSERT_EQ(cut.Sequences.Count, begun);
      const std::string of = " of " + std::to_string(source.Sequences.Count);
      if (begun == 0 || part.SequenceEnd[begun - 1] == length) {
        // Cut between two sequences: those before are whole.
        for (std::uint32_t q = 0; q < begun; ++q)
          EXPECT_EQ(DescribeSequence(cut.Sequences.Items[q]), DescribeSequence(source.Sequences.Items[q]));
        EXPECT_EQ(message, Ends(inSet + "before sequence " + std::to_string(begun) + of + ")"));
      } else {
        const std::uint32_t last = begun - 1;
        for (std::uint32_t q = 0; q < last; ++q)
          EXPECT_EQ(DescribeSequence(cut.Sequences.Items[q]), DescribeSequence(source.Sequences.Items[q]));
        const Sequence& partial = cut.Sequences.Items[last];
        if (part.ButtonsEnd[last] <= length) {
          ASSERT_EQ(partial.Length, source.Sequences.Items[last].Length);
          EXPECT_EQ(std::memcmp(partial.Buttons, source.Sequences.Items[last].Buttons, partial.Length), 0);
        } else {
          EXPECT_EQ(partial.Length, 0u) << "buttons the file does not hold are not kept";
          EXPECT_EQ(partial.Buttons, nullptr);
        }
        EXPECT_EQ(message, Ends(inSet + "sequence " + std::to_string(last) + of + ")"));
      }
    }
    ASSERT_FALSE(::testing::Test::HasFailure());
  }
}

// A sequence count or length that no file could hold is damage, not a cut:
// whatever follows it in the file would be read as made-up sequences. The
// sets before stay whole; the damaged set keeps its name and key map and no
// sequences; the stored current index is not applied.
TEST(ConfigCutSweep, ACountOrLengthNoFileCouldHoldEmptiesItsSet) {
  ControlSetList whole;
  ASSERT_TRUE(BuildExampleConfiguration(whole));
  // The last set gets sequences of its own too, so that the damage there has
  // sequences to drop, and a stored index that would show if applied.
  for (const ButtonCode first : {ButtonCode{7}, ButtonCode{8}}) {
    Sequence* added = whole.Items[2]->Sequences.Append();
    const ButtonCode buttons[] = {first, 9};
    ASSERT_TRUE(added != nullptr && added->SetButtons(buttons, 2));
  }
  whole.SetCurrent(1);
  const std::vector<std::uint8_t> bytes = Serialized(whole);
  const FileLayout layout = Measure(whole);
  ASSERT_EQ(layout.Size, bytes.size());
  ASSERT_EQ(whole.Items[1]->Sequences.Count, 2u);
  ASSERT_EQ(whole.Items[2]->Sequences.Count, 2u);

  ControlSetList old;
  MakeOldList(old);
  const std::string oldProcesses = ProcessesOf(old);

  const std::string countTooLarge = "its sequence count (";
  struct Case {
    const char* what;
    std::size_t set;
    std::size_t offset;  // of the damaged field
    std::uint32_t value;
    std::string message;
  } cases[] = {
      {"middle set, count 0x7FFFFFFF", 1, layout.Sets[1].HeaderEnd - 4, 0x7FFFFFFF, countTooLarge + "2147483647)"},
      {"middle set, count -1", 1, layout.Sets[1].HeaderEnd - 4, 0xFFFFFFFFu, countTooLarge + "4294967295)"},
      {"middle set, first length 0x7FFFFFFF", 1, layout.Sets[1].SequenceStart[0], 0x7FFFFFFF,
       "the length of sequence 0 (2147483647)"},
      {"middle set, second length 0x7FFFFFFF", 1, layout.Sets[1].SequenceStart[1], 0x7FFFFFFF,
       "the length of sequence 1 (2147483647)"},
      {"last set, count 0x7FFFFFFF", 2, layout.Sets[2].HeaderEnd - 4, 0x7FFFFFFF, countTooLarge + "2147483647)"},
      {"last set, count -1", 2, layout.Sets[2].HeaderEnd - 4, 0xFFFFFFFFu, countTooLarge + "4294967295)"},
      {"last set, second length 0x7FFFFFFF", 2, layout.Sets[2].SequenceStart[1], 0x7FFFFFFF,
       "the length of sequence 1 (2147483647)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> damaged = bytes;
    for (int i = 0; i < 4; ++i) damaged[c.offset + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
    ControlSetList list;
    MakeOldList(list);
    LoadReport report{};
    EXPECT_FALSE(LoadConfigurationBytes(list, damaged.data(), damaged.size(), &report));
    EXPECT_FALSE(report.Complete);
    EXPECT_EQ(std::string(report.Message),
              "control set " + std::to_string(c.set) + ": " + c.message + " is more than a file can hold");
    EXPECT_EQ(report.Offset, c.offset);

    ASSERT_EQ(list.Count, static_cast<std::int32_t>(c.set + 1)) << "no set after the damaged one";
    for (std::size_t s = 0; s < c.set; ++s)
      EXPECT_EQ(DescribeSet(*list.Items[s]), DescribeSet(*whole.Items[s])) << "set " << s << " is whole";
    const ControlSet& kept = *list.Items[c.set];
    const ControlSet& source = *whole.Items[c.set];
    EXPECT_STREQ(kept.Name, source.Name);
    for (int i = 0; i < KeyMapSize; ++i)
      EXPECT_EQ(DescribeKeyEntry(kept.Keys.Entries[i]), DescribeKeyEntry(source.Keys.Entries[i])) << "record " << i;
    EXPECT_EQ(kept.Sequences.Count, 0u);
    EXPECT_EQ(list.Current, 0);
    EXPECT_EQ(ProcessesOf(list), oldProcesses);
  }
}

// With settings after the process map, every cut before them is the cut
// above, and every cut inside them keeps every set and the process map whole:
// only the settings fall back to their defaults, and the file counts as
// damaged.
TEST(ConfigCutSweep, ACutInTheSettingsKeepsEverySet) {
  ControlSetList whole;
  ASSERT_TRUE(BuildExampleConfiguration(whole));
  const std::vector<std::uint8_t> plain = Serialized(whole);
  whole.Settings.FollowForeground = true;
  whole.Settings.WhenNothingMatches = NoMatchRule::KeepActive;
  const std::uint8_t newer[] = {0x11, 0x70, 2, 0, 0, 0, 'o', 'k'};
  ASSERT_TRUE(whole.Settings.KeepUnknown(newer, sizeof newer));
  const std::vector<std::uint8_t> bytes = Serialized(whole);
  ASSERT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + plain.size()), plain);

  ControlSetList withoutSettings;
  ASSERT_TRUE(BuildExampleConfiguration(withoutSettings));
  for (std::size_t length = plain.size(); length <= bytes.size(); ++length) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    ControlSetList list;
    MakeOldList(list);
    list.Settings.NoteOnSetChange = true;  // what a load must not keep
    LoadReport report{};
    const bool loaded = LoadConfigurationBytes(list, bytes.data(), length, &report);
    EXPECT_TRUE(report.SetsWhole);
    if (length == bytes.size()) {
      EXPECT_TRUE(loaded);
      EXPECT_EQ(Describe(list), Describe(whole));
    } else if (length == plain.size()) {
      EXPECT_TRUE(loaded) << "the file of a build without settings";
      EXPECT_EQ(Describe(list), Describe(withoutSettings));
    } else {
      EXPECT_FALSE(loaded);
      EXPECT_EQ(std::string(report.Message).rfind("the settings block is damaged (", 0), 0u) << report.Message;
      EXPECT_EQ(Describe(list), Describe(withoutSettings));
    }
    ASSERT_FALSE(::testing::Test::HasFailure());
  }
}
