/*
 * Compares the tables of button, event, key and choice names with texts written out here, indexing
 * each table by the code or value it is looked up with. A name that moves by one place therefore
 * fails as surely as one that is misspelt. Some tables are checked in full, while the long button
 * names and key names are sampled and then backed by checks for gaps and regular runs. The last
 * test covers the mapping between stored suppress values and list positions, in both directions.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <string>

#include "text/name_tables.h"

namespace {
// Written out independently of the table under test.
const char* const ExpectedShortNames[ButtonCount] = {
    "0",     "1",     "2",     "3",    "4",     "5",     "6",   "7",    "8",    "9",     "Hand", "LClk",
    "RClk",  "LDClk", "RDClk", "DPR",  "DPU",   "DPL",   "DPD", "DPUR", "DPDR", "DPUL",  "DPDL", "Chan+",
    "Chan-", "Vol+",  "Vol-",  "Mute", "Menu",  "Check", "Up",  "Down", "Left", "Right", "OK",   "FF",
    "RW",    "Play",  "Pause", "Stop", "Rec",   "Watch", "A",   "B",    "C",    "D",     "E",    "F",
    "Resiz", "Web",   "Help",  "Info", "Power", "Book",  "ATI", "TV",   "TV-2", "FM",    "DVD",  "Guide",
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold.
std::string Lower(const char* text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

// The combined table holds the short names a second time, 60 places after the long ones: "Play",
// code 37, stands at 97 there.
TEST(NameTables, EveryShortNameIsTheOneUsersType) {
  for (int code = 0; code < ButtonCount; ++code) {
    EXPECT_STREQ(ButtonShortNames[code], ExpectedShortNames[code]) << "button " << code;
    EXPECT_STREQ(ButtonAndEventNames[code + 60], ExpectedShortNames[code]) << "button " << code;
  }
}

// A short name must fit ButtonShortNameMax and hold neither a comma nor a space, as strpbrk looks
// for either character. Names that differ only in case count as duplicates, so a new "play" would
// clash with "Play".
TEST(NameTables, ShortNamesAreShortPlainAndUniqueIgnoringCase) {
  for (int a = 0; a < ButtonCount; ++a) {
    const char* name = ButtonShortNames[a];
    EXPECT_GE(std::strlen(name), 1u);
    EXPECT_LE(std::strlen(name), static_cast<std::size_t>(ButtonShortNameMax)) << name;
    EXPECT_EQ(std::strpbrk(name, ", "), nullptr) << name;
    // Starting at a + 1 compares each pair once and keeps a name from being compared with itself.
    for (int b = a + 1; b < ButtonCount; ++b) EXPECT_NE(Lower(name), Lower(ButtonShortNames[b])) << a << " " << b;
  }
}

TEST(NameTables, LongNamesAndEventNames) {
  const struct {
    int Code;
    const char* Name;
  } cases[] = {
      {0, "Number 0"},    {9, "Number 9"},    {10, "Hand"},        {13, "Left D. Click"}, {14, "Right D. Click"},
      {22, "DirPad DL"},  {23, "Channel Up"}, {28, "DVD Menu"},    {29, "Check Mark"},    {35, "Fast Forward"},
      {41, "Stopwatch"},  {47, "F"},          {48, "Resize"},      {49, "Web (RW1)"},     {50, "Help (RW2)"},
      {53, "Book (RW1)"}, {54, "ATI (RW2+)"}, {56, "TV-2 (RW2+)"}, {57, "FM (RW2+)"},     {59, "Guide (RW2+)"},
  };
  // The long names come first in the combined table, at the button's own code, so one index serves
  // both lookups.
  for (const auto& c : cases) {
    EXPECT_STREQ(ButtonNames[c.Code], c.Name) << "button " << c.Code;
    EXPECT_STREQ(ButtonAndEventNames[c.Code], c.Name) << "button " << c.Code;
  }
  // The cases above are only a sample; this makes sure that no other button code is left without a
  // long name.
  for (int code = 0; code < ButtonCount; ++code) ASSERT_NE(ButtonNames[code], nullptr) << code;

  // The index is the event's value, with Released first, which is not the order in which a press
  // happens.
  EXPECT_STREQ(EventNames[0], "Released");
  EXPECT_STREQ(EventNames[1], "Pushed");
  EXPECT_STREQ(EventNames[2], "Held");
  // The event names follow the two runs of 60 button names in the combined table, so Held, event
  // 2, is at 60 + 60 + 2 = 122.
  EXPECT_STREQ(ButtonAndEventNames[122], "Held");
}

// The samples include the ends of several runs, such as 0x30 and 0x39 for the digits, where a
// shifted table shows up. Key names need not be unique, unlike short button names: 0x0C and 0xFE
// are both "Clear".
TEST(NameTables, KeyNamesSampledFromEveryRange) {
  const struct {
    int Code;
    const char* Name;
  } cases[] = {
      {0x01, "Left Mouse Button"},
      {0x03, "Control-Break Processing"},
      {0x06, "X2 Mouse Button"},
      {0x08, "Backspace"},
      {0x09, "Tab"},
      {0x0C, "Clear"},
      {0x0D, "Enter"},
      {0x10, "Shift"},
      {0x15, "IME Hangul"},
      {0x17, "IME Junja"},
      {0x19, "IME Kanji"},
      {0x1B, "Escape"},
      {0x1F, "IME Mode Change"},
      {0x20, "Spacebar"},
      {0x25, "Left Arrow"},
      {0x28, "Down Arrow"},
      {0x2C, "Print Screen"},
      {0x2E, "Delete"},
      {0x2F, "Help"},
      {0x30, "0"},
      {0x39, "9"},
      {0x41, "A"},
      {0x5A, "Z"},
      {0x5B, "Left Windows Key"},
      {0x5D, "Applications Key"},
      {0x5F, "Sleep"},
      {0x60, "Number Pad 0"},
      {0x69, "Number Pad 9"},
      {0x6A, "Number Pad *"},
      {0x6C, "Separator"},
      {0x6F, "Number Pad /"},
      {0x70, "F1"},
      {0x87, "F24"},
      {0x90, "Num Lock"},
      {0x91, "Scroll Lock"},
      {0xA0, "Left Shift"},
      {0xA5, "Right Alt"},
      {0xAB, "Browser Favorites"},
      {0xAD, "Volume Mute"},
      {0xB3, "Play/Pause Media"},
      {0xB7, "Start Application 2"},
      {0xBA, "Semicolon"},
      {0xBF, "Forward Slash"},
      {0xC0, "Tick"},
      {0xDB, "Open Brace"},
      {0xDE, "Apostrophe"},
      {0xE5, "IME Process"},
      {0xF6, "Attn"},
      {0xF9, "Erase EOF"},
      {0xFB, "Zoom"},
      {0xFD, "PA1"},
      {0xFE, "Clear"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(KeyNames[c.Code], nullptr) << std::hex << c.Code;
    EXPECT_STREQ(KeyNames[c.Code], c.Name) << std::hex << c.Code;
  }
}

// Both directions are checked: a listed code must be null, and a code outside the ranges must have
// a name that is not empty. Giving a key a name, or taking one away, means changing these ranges
// and the total below.
TEST(NameTables, ExactlyTheListedKeyCodesHaveNoName) {
  const struct {
    int First, Last;
  } unnamed[] = {
      {0x00, 0x00}, {0x07, 0x07}, {0x0A, 0x0B}, {0x0E, 0x0F}, {0x16, 0x16}, {0x1A, 0x1A}, {0x3A, 0x40}, {0x5E, 0x5E},
      {0x88, 0x8F}, {0x92, 0x9F}, {0xB8, 0xB9}, {0xC1, 0xDA}, {0xDF, 0xE4}, {0xE6, 0xF5}, {0xFC, 0xFC}, {0xFF, 0xFF},
  };
  bool expectUnnamed[KeyNameCount] = {};
  for (const auto& range : unnamed) {
    for (int code = range.First; code <= range.Last; ++code) expectUnnamed[code] = true;
  }
  int named = 0;
  for (int code = 0; code < KeyNameCount; ++code) {
    if (expectUnnamed[code]) {
      EXPECT_EQ(KeyNames[code], nullptr) << std::hex << code;
    } else {
      // This has to be an ASSERT, since strlen on the next line must not be given a null pointer.
      ASSERT_NE(KeyNames[code], nullptr) << std::hex << code;
      EXPECT_GT(std::strlen(KeyNames[code]), 0u) << std::hex << code;
      ++named;
    }
  }
  // The ranges cover 90 codes, which leaves 256 - 90 = 166 named ones. The total also catches a
  // change of KeyNameCount, which the loop alone would follow without complaint.
  EXPECT_EQ(named, 166);
}

// Fills in what the samples leave out within the regular runs: the last steps reach 0x39 for "9",
// 0x69 for "Number Pad 9", 0x5A for "Z" and 0x87 for "F24". The expected side is a std::string, so
// the texts are compared and not the pointers.
TEST(NameTables, RunsOfKeyNamesFollowTheirCodes) {
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(KeyNames[0x30 + i], std::string(1, static_cast<char>('0' + i)));
    EXPECT_EQ(KeyNames[0x60 + i], "Number Pad " + std::to_string(i));
  }
  for (int i = 0; i < 26; ++i) EXPECT_EQ(KeyNames[0x41 + i], std::string(1, static_cast<char>('A' + i)));
  for (int i = 0; i < 24; ++i) EXPECT_EQ(KeyNames[0x70 + i], "F" + std::to_string(i + 1));
}

// The show states are checked against the SW_ values they stand for, in
// tests/ui/controls_win32_test.cpp.
TEST(NameTables, ChoiceListsInValueOrder) {
  const char* const strokes[] = {"Press", "Hold down", "Let up"};
  const char* const modes[] = {"Activate", "Defer to", "Activate based on focus"};
  const char* const targets[] = {"Window with focus", "Window that determined last control set activation"};
  const char* const types[] = {"No Action", "Run Program", "Use Keyboard",
                               "Use Mouse", "Control Set", "Window Message"};
  const char* const suppress[] = {"Never", "When a sequence is completed", "When part of a sequence is matched"};
  // Each row pairs a table and its declared count with the expected list and that list's own
  // length, so an added or dropped choice is noticed as well as a reordered one.
  const struct {
    const char* Table;
    const char* const* Actual;
    int Count;
    const char* const* Expected;
    std::size_t ExpectedCount;
  } lists[] = {
      {"KeyStrokeNames", KeyStrokeNames, KeyStrokeCount, strokes, std::size(strokes)},
      {"ControlSetModeNames", ControlSetModeNames, ControlSetModeCount, modes, std::size(modes)},
      {"WindowTargetNames", WindowTargetNames, WindowTargetCount, targets, std::size(targets)},
      {"ActionTypeNames", ActionTypeNames, ActionTypeCount, types, std::size(types)},
      {"SuppressModeNames", SuppressModeNames, SuppressModeCount, suppress, std::size(suppress)},
  };
  for (const auto& list : lists) {
    // Stops before the loop when the lengths differ, because the loop runs to the table's count
    // and would otherwise read past the end of a shorter expected list.
    ASSERT_EQ(static_cast<std::size_t>(list.Count), list.ExpectedCount) << list.Table;
    for (int i = 0; i < list.Count; ++i) EXPECT_STREQ(list.Actual[i], list.Expected[i]) << list.Table << " " << i;
  }
}

// A stored value outside the enumeration, such as 3 or 255, falls back to position 0, so it still
// selects a row that exists.
TEST(SuppressList, StoredValuesOtherThanOneOrTwoShowAsNever) {
  EXPECT_EQ(SuppressPosition(SuppressMode::Never), 0);
  EXPECT_EQ(SuppressPosition(SuppressMode::OnComplete), 1);
  EXPECT_EQ(SuppressPosition(SuppressMode::OnPartial), 2);
  EXPECT_EQ(SuppressPosition(static_cast<SuppressMode>(3)), 0);
  EXPECT_EQ(SuppressPosition(static_cast<SuppressMode>(255)), 0);
  for (int position = 0; position < SuppressModeCount; ++position)
    EXPECT_EQ(SuppressPosition(SuppressOfPosition(position)), position);
  // Positions just outside the three rows, on either side, give Never and are not cast to a mode
  // that does not exist.
  EXPECT_EQ(SuppressOfPosition(-1), SuppressMode::Never);
  EXPECT_EQ(SuppressOfPosition(3), SuppressMode::Never);
}
