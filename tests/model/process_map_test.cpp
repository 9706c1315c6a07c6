/*
 * Checks the map from program path endings to control-set indexes. Lookup goes through the entries
 * in the order they were added and returns the index stored with the first suffix that fits, or
 * -1, so order decides between overlapping entries. Other tests cover what Add accepts, how the
 * array grows, and copies that keep a missing suffix missing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/model/model_fixtures.h"

TEST(ProcessMap, SuffixMatchesComparesTheEndIgnoringAsciiCase) {
  struct Case {
    const char* path;
    const char* suffix;
    bool matches;
  } cases[] = {
      {"\\Device\\HarddiskVolume2\\Program Files\\VLC\\vlc.exe", "vlc.exe", true},
      {"\\Device\\HarddiskVolume2\\Program Files\\VLC\\vlc.exe", "VLC\\VLC.EXE", true},
      {"\\Device\\HarddiskVolume2\\tools\\myvlc.exe", "vlc.exe", true},  // no separator required
      {"vlc.exe", "\\vlc.exe", false},                                   // longer than the path
      {"\\x\\vlc.exe", "vlc.ex", false},
      {"\\x\\\xC4.exe", "\xE4.exe", false},  // only A to Z are folded
      {"", "", true},
      {"\\anything", "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProcessMap::SuffixMatches(c.path, c.suffix), c.matches) << c.path << " / " << c.suffix;
}

TEST(ProcessMap, LookupReturnsTheFirstMatchingEntry) {
  ProcessMap map;
  EXPECT_EQ(map.Lookup("\\Device\\x\\vlc.exe"), -1);
  ASSERT_NE(map.Add("vlc.exe", 2), nullptr);
  // Both suffixes fit the path below, and the shorter one wins because it was added first: the
  // result is 2, not 3.
  ASSERT_NE(map.Add("VLC\\vlc.exe", 3), nullptr);
  EXPECT_EQ(map.Lookup("\\Device\\HarddiskVolume2\\VLC\\vlc.exe"), 2);
  EXPECT_EQ(map.Lookup("\\Device\\HarddiskVolume2\\notepad.exe"), -1);

  ASSERT_NE(map.Add("", 4), nullptr);
  ASSERT_NE(map.Add("notepad.exe", 5), nullptr);
  EXPECT_EQ(map.Lookup("\\Device\\HarddiskVolume2\\notepad.exe"), 4) << "an empty suffix hides what follows";
  EXPECT_EQ(map.Lookup(""), 4);
}

TEST(ProcessMap, AbsentSuffixMatchesEveryPathAsTheEmptyOneItWasSavedFrom) {
  ProcessMap map;
  ASSERT_NE(map.Add("x.exe", 1), nullptr);
  // Releasing leaves the pointer null, and Lookup has to treat that as an empty suffix instead of
  // reading through it.
  ReleaseString(map.Items[0].PathSuffix);  // what the file reader leaves for an empty suffix
  EXPECT_EQ(map.Lookup("\\Device\\HarddiskVolume1\\y.exe"), 1);
  EXPECT_EQ(map.Lookup(""), 1);
}

TEST(ProcessMap, AddRefusesAbsentSuffixesAndNegativeIndexesOnly) {
  ProcessMap map;
  EXPECT_EQ(map.Add("a.exe", -1), nullptr);
  EXPECT_EQ(map.Add(nullptr, 0), nullptr);
  EXPECT_EQ(map.Count, 0);
  EXPECT_NE(map.Add("a.exe", 99), nullptr) << "the index is not checked against any list";
  EXPECT_NE(map.Add("a.exe", 0), nullptr) << "duplicates are not looked for";
  // Two entries were accepted, so index 2 is the first one past the end.
  EXPECT_EQ(map.GetItem(map.Count), nullptr);
  EXPECT_EQ(map.GetItem(-1), nullptr);

  std::vector<std::int32_t> capacities;
  ProcessMap grown;
  for (int i = 0; i < 15; ++i) {
    ASSERT_NE(grown.Add("p", i), nullptr);
    capacities.push_back(grown.Capacity);
  }
  EXPECT_EQ((std::vector<std::int32_t>{capacities[0], capacities[2], capacities[6], capacities[14]}),
            (std::vector<std::int32_t>{2, 6, 14, 30}));
}

TEST(ProcessMap, ReplaceReferenceAndCopy) {
  ProcessMap map;
  for (std::int32_t index : {2, 1, 2, 0}) ASSERT_NE(map.Add("p.exe", index), nullptr);
  // The indexes 2, 1, 2, 0 become 0, 1, 0, 0: each match is changed, and the entries stay separate
  // although three now name set 0.
  map.ReplaceReference(2, 0);
  std::vector<std::int32_t> indexes;
  for (std::int32_t i = 0; i < map.Count; ++i) indexes.push_back(map.Items[i].SetIndex);
  EXPECT_EQ(indexes, (std::vector<std::int32_t>{0, 1, 0, 0}));

  ReleaseString(map.Items[1].PathSuffix);
  ProcessMap copy;
  ASSERT_TRUE(copy.CopyFrom(map));
  map.Clear();
  ASSERT_EQ(copy.Count, 4);
  EXPECT_STREQ(copy.Items[0].PathSuffix, "p.exe");
  EXPECT_EQ(copy.Items[1].PathSuffix, nullptr) << "absent stays absent";
}

TEST(ProcessMap, AddAtTheLimitFailsInsteadOfWrapping) {
  ProcessMap map;
  ASSERT_NE(map.Add("a", 0), nullptr);
  ProcessMapEntry* items = map.Items;
  const std::int32_t count = map.Count, capacity = map.Capacity;
  // The request would be 0x40000001 places, and twice that exceeds the signed 32-bit range. The
  // true values go back afterwards because the map really holds one entry.
  map.Count = map.Capacity = 0x40000000;
  EXPECT_EQ(map.Add("b", 1), nullptr);
  EXPECT_EQ(map.Items, items);
  map.Count = count;
  map.Capacity = capacity;
}
