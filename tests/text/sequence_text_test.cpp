/*
 * Checks the conversion between a button sequence and its comma-separated text in both directions,
 * together with the lookup of a single short name. OwnedSequence holds the sequence under test,
 * and Format and ParseRest turn raw results into strings that can be compared. ParseSequence
 * returns null on success and otherwise a pointer into the text where the rejected part starts;
 * the tests require a failed parse to leave the sequence untouched. The last tests arm
 * FailingAllocator just before the call, and disarm it straight after, to refuse allocations at a
 * chosen point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/owned_string.h"
#include "tests/support/test_allocator.h"
#include "text/name_tables.h"
#include "text/sequence_text.h"

namespace {
// Owns a sequence for one test and releases it however the test ends.
struct OwnedSequence {
  Sequence Value = {};
  // The other constructor delegates here, so the action is constructed before any buttons are set,
  // and the destructor has a complete Value to destroy.
  OwnedSequence() { Value.Action.Construct(); }
  explicit OwnedSequence(const std::vector<ButtonCode>& codes) : OwnedSequence() {
    // An empty list is allowed: it passes a count of zero, and SetButtons is expected to succeed
    // with it.
    EXPECT_TRUE(Value.SetButtons(codes.data(), static_cast<std::uint32_t>(codes.size())));
  }
  ~OwnedSequence() { Value.Destroy(); }
  // Returns a copy, so a result stays valid when a later parse replaces the array. A null Buttons
  // pointer gives an empty vector instead of being read.
  std::vector<ButtonCode> Buttons() const {
    return Value.Buttons ? std::vector<ButtonCode>(Value.Buttons, Value.Buttons + Value.Length)
                         : std::vector<ButtonCode>();
  }
};

// FormatSequence hands over a string that the caller must release, so it is copied first. A null
// result becomes "<null>", which fails the comparison in the test instead of building a
// std::string from a null pointer.
std::string Format(const Sequence& sequence) {
  char* text = FormatSequence(sequence);
  EXPECT_NE(text, nullptr);
  std::string result = text ? text : "<null>";
  ReleaseString(text);
  return result;
}

// The rest of the text from the reported position, or "<parsed>".
std::string ParseRest(Sequence& sequence, const char* text) {
  const char* at = ParseSequence(sequence, text);
  if (at == nullptr) return "<parsed>";
  EXPECT_GE(at, text);
  // The position may equal the end of the text: "1,2," is rejected at its terminator, which gives
  // an empty rest.
  EXPECT_LE(at, text + std::strlen(text));
  return at;
}
}  // namespace

TEST(FormatSequence, ShortNamesJoinedByCommasLeavingOutUnknownCodes) {
  // A code of 60 or more has no short name and is dropped along with its comma, so {99, 5, 200}
  // gives "5" without a stray separator, and {60, 255} gives an empty string, not null.
  const struct {
    std::vector<ButtonCode> Codes;
    const char* Text;
  } cases[] = {
      {{11, 25, 0}, "LClk,Vol+,0"},
      {{99, 5, 200}, "5"},
      {{5, 99}, "5"},
      {{60, 255}, ""},
      {{}, ""},
      {{59, 59, 23, 24}, "Guide,Guide,Chan+,Chan-"},
  };
  for (const auto& c : cases) {
    OwnedSequence sequence(c.Codes);
    EXPECT_EQ(Format(sequence.Value), c.Text);
  }
}

TEST(FormatSequence, LongestNamesFillTheRoomExactly) {
  // Every five-character name with a comma between: the text uses all of Length x 6 - 1 characters.
  std::vector<ButtonCode> codes(40, 13);  // "LDClk"
  OwnedSequence sequence(codes);
  const std::string text = Format(sequence.Value);
  // 40 names of 5 characters and 39 commas make 239, which is 40 x 6 - 1. A name longer than five
  // characters would break this bound.
  EXPECT_EQ(text.size(), 40u * 6 - 1);
}

TEST(ParseSequence, EveryShortNameRoundTripsAloneAndAllTogether) {
  std::vector<ButtonCode> all;
  for (int code = 0; code < ButtonCount; ++code) {
    OwnedSequence single({static_cast<ButtonCode>(code)});
    const std::string text = Format(single.Value);
    EXPECT_EQ(text, ButtonShortNames[code]);
    OwnedSequence parsed;
    EXPECT_EQ(ParseRest(parsed.Value, text.c_str()), "<parsed>") << text;
    EXPECT_EQ(parsed.Buttons(), std::vector<ButtonCode>{static_cast<ButtonCode>(code)}) << text;
    EXPECT_EQ(ButtonFromShortName(text.c_str()), code);

    // The same name typed in small letters with blanks around every character.
    std::string typed = " ";
    for (char c : text) typed += std::string(1, FoldAsciiCase(c)) + " ";
    // Starting with two other buttons shows that a parse replaces the old ones and does not append
    // to them. For code 11 the typed text is " l c l k ".
    OwnedSequence retyped({1, 2});
    EXPECT_EQ(ParseRest(retyped.Value, typed.c_str()), "<parsed>") << '"' << typed << '"';
    EXPECT_EQ(retyped.Buttons(), std::vector<ButtonCode>{static_cast<ButtonCode>(code)}) << '"' << typed << '"';
    all.push_back(static_cast<ButtonCode>(code));
  }
  // Code 0 comes a second time, so the long sequence has 61 buttons: a button may repeat, and the
  // length may exceed the number of different buttons.
  all.push_back(0);
  OwnedSequence sequence(all);
  const std::string text = Format(sequence.Value);
  OwnedSequence parsed;
  EXPECT_EQ(ParseRest(parsed.Value, text.c_str()), "<parsed>");
  EXPECT_EQ(parsed.Buttons(), all);
  EXPECT_EQ(parsed.Value.Length, all.size());
  ASSERT_NE(parsed.Value.Progress, nullptr);
  // One progress entry fewer than there are buttons is checked, and each must start at zero after
  // a parse.
  for (std::size_t i = 0; i + 1 < all.size(); ++i) EXPECT_EQ(parsed.Value.Progress[i], 0) << i;
}

TEST(ButtonFromShortName, IgnoresAsciiCaseOnly) {
  // 255 means that no name matched. The whole name must match, so "Vol" does not find "Vol+", and
  // "LClk " fails on its blank, because skipping blanks is left to ParseSequence.
  const struct {
    const char* Name;
    int Code;
  } cases[] = {
      {"lclk", 11}, {"LCLK", 11},   {"vOL+", 25}, {"ati", 54},    {"tv-2", 56},  {"Guide", 59},
      {"", 255},    {"LClk ", 255}, {"Vol", 255}, {"Chann", 255}, {"LDClk", 13},
  };
  for (const auto& c : cases) EXPECT_EQ(ButtonFromShortName(c.Name), c.Code) << '"' << c.Name << '"';
  EXPECT_EQ(ButtonFromShortName(nullptr), 255);
}

TEST(ParseSequence, TextsThatParseGiveTheirButtons) {
  // Blanks are ignored even inside a name, so "v o l +" reads as "Vol+".
  const struct {
    const char* Text;
    std::vector<ButtonCode> Buttons;
  } cases[] = {
      {"LClk,Vol+,0", {11, 25, 0}},
      {" lclk , VOL+ ,0 ", {11, 25, 0}},
      {"L Clk,v o l +,  0", {11, 25, 0}},
      {"TV-2", {56}},
      {"ati", {54}},
      {"Resiz", {48}},
  };
  for (const auto& c : cases) {
    OwnedSequence sequence({9});
    EXPECT_EQ(ParseRest(sequence.Value, c.Text), "<parsed>") << '"' << c.Text << '"';
    EXPECT_EQ(sequence.Buttons(), c.Buttons) << '"' << c.Text << '"';
  }
}

TEST(ParseSequence, TextsThatFailReportTheirRestAndLeaveTheSequenceAsItWas) {
  // The rest starts right after the comma before the first bad item, with its leading blanks kept:
  // "Hand, xyz" gives " xyz". An item left empty beside a comma is an error, and a tab does not
  // count as a blank.
  const struct {
    const char* Text;
    const char* Rest;
  } cases[] = {
      {"1,,2", ",2"},
      {"1, ,2", " ,2"},
      {"1,2,", ""},
      {"1,2, ", " "},
      {",1", ",1"},
      {" ,1", " ,1"},
      {"LClick", "LClick"},
      {"Vol+,Chann", "Chann"},
      {"Hand, xyz", " xyz"},
      {"1,\t2", "\t2"},
      {"1;2", "1;2"},
      {"Vol+,LClick,Hand", "LClick,Hand"},
      {"Vol+,bad,worse", "bad,worse"},
  };
  for (const auto& c : cases) {
    OwnedSequence sequence({9});
    const ButtonCode* buttons = sequence.Value.Buttons;
    EXPECT_EQ(ParseRest(sequence.Value, c.Text), c.Rest) << '"' << c.Text << '"';
    EXPECT_EQ(sequence.Buttons(), std::vector<ButtonCode>{9}) << '"' << c.Text << '"';
    // The same address, not just equal contents, shows that a rejected text does not replace the
    // array.
    EXPECT_EQ(sequence.Value.Buttons, buttons) << '"' << c.Text << '"';
  }
}

// Text without any item clears the buttons and succeeds, unlike an empty item next to a comma.
// Both arrays become null, and the action is kept.
TEST(ParseSequence, NothingButBlanksIsASequenceWithoutButtons) {
  for (const char* text : {"", " ", "     "}) {
    OwnedSequence sequence({1, 2, 3});
    sequence.Value.Action.Reset(ActionType::UseMouse);
    EXPECT_EQ(ParseSequence(sequence.Value, text), nullptr) << '"' << text << '"';
    EXPECT_EQ(sequence.Value.Length, 0u);
    EXPECT_EQ(sequence.Value.Buttons, nullptr);
    EXPECT_EQ(sequence.Value.Progress, nullptr);
    EXPECT_EQ(sequence.Value.Action.Type, ActionType::UseMouse);
  }
}

TEST(ParseSequence, FailureLeavesTheSequenceAsItWasAndSuccessKeepsTheAction) {
  OwnedSequence sequence({4, 5});
  sequence.Value.Action.Reset(ActionType::WindowMessage);
  sequence.Value.Action.Flags = 0x81;
  sequence.Value.Action.Window.Message = 16;
  // A nonzero mark makes both outcomes visible: the failed parse must keep it, and the successful
  // one must start again from zero.
  sequence.Value.Progress[0] = 1;
  const ButtonCode* buttons = sequence.Value.Buttons;
  const std::uint8_t* progress = sequence.Value.Progress;

  EXPECT_NE(ParseSequence(sequence.Value, "1,,2"), nullptr);
  EXPECT_EQ(sequence.Value.Length, 2u);
  EXPECT_EQ(sequence.Value.Buttons, buttons);
  EXPECT_EQ(sequence.Value.Progress, progress);
  EXPECT_EQ(sequence.Buttons(), (std::vector<ButtonCode>{4, 5}));
  EXPECT_EQ(sequence.Value.Progress[0], 1);

  EXPECT_EQ(ParseSequence(sequence.Value, "Play,Stop,Rec"), nullptr);
  EXPECT_EQ(sequence.Buttons(), (std::vector<ButtonCode>{37, 39, 40}));
  ASSERT_NE(sequence.Value.Progress, nullptr);
  EXPECT_EQ(sequence.Value.Progress[0], 0);
  EXPECT_EQ(sequence.Value.Progress[1], 0);
  EXPECT_EQ(sequence.Value.Action.Type, ActionType::WindowMessage);
  EXPECT_EQ(sequence.Value.Action.Flags, 0x81);
  EXPECT_EQ(sequence.Value.Action.Window.Message, 16u);
}

TEST(ParseSequence, ReportsWhetherMemoryRanOut) {
  OwnedSequence sequence({7});
  // Set to true before each call, so the test passes only if ParseSequence itself writes false,
  // both on success and on a bad name.
  bool outOfMemory = true;
  EXPECT_EQ(ParseSequence(sequence.Value, "1,2", &outOfMemory), nullptr);
  EXPECT_FALSE(outOfMemory);
  outOfMemory = true;
  EXPECT_NE(ParseSequence(sequence.Value, "1,x", &outOfMemory), nullptr);
  EXPECT_FALSE(outOfMemory) << "a bad name is not a memory failure";
}

// Whatever the user types, the parse stays inside the text and stores only
// real button codes, at most one more than there are commas.
TEST(ParseSequence, ArbitraryTextNeverLeadsOutsideTheText) {
  const char alphabet[] = {',', ' ', '\t', 'a', 'A', 'l', 'C', 'k', '1', '+', '-', '\xff', 'D', 'P', 'R', 'v', 'o'};
  // The fixed seed gives the same 5000 texts on each run, so a failure can be repeated.
  std::uint32_t state = 12345;
  int parsed = 0;
  int failed = 0;
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    state = state * 1103515245u + 12345u;
    // Lengths run from 0 to 23. The upper bits are used because the low bits of such a generator
    // repeat after a short period.
    const int length = static_cast<int>((state >> 16) % 24);
    for (int i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      text += alphabet[(state >> 16) % sizeof(alphabet)];
    }
    OwnedSequence sequence({9});
    const char* at = ParseSequence(sequence.Value, text.c_str());
    if (at != nullptr) {
      ++failed;
      ASSERT_GE(at, text.c_str()) << '"' << text << '"';
      ASSERT_LE(at, text.c_str() + text.size()) << '"' << text << '"';
      ASSERT_EQ(sequence.Buttons(), std::vector<ButtonCode>{9}) << '"' << text << '"';
      continue;
    }
    ++parsed;
    const std::size_t commas = static_cast<std::size_t>(std::count(text.begin(), text.end(), ','));
    ASSERT_LE(sequence.Value.Length, commas + 1) << '"' << text << '"';
    for (ButtonCode code : sequence.Buttons()) ASSERT_LT(code, ButtonCount) << '"' << text << '"';
  }
  // Without these two counts the loop could pass while exercising only one of its branches.
  EXPECT_GT(parsed, 0) << "the texts must include some that parse";
  EXPECT_GT(failed, 0) << "the texts must include some that fail";
}

// Every allocation a parse or a format makes may fail; each failure must be
// a clean one that leaves the sequence as it was.
TEST(SequenceTextOutOfMemory, ParseFailsCleanlyAtEveryAllocation) {
  const char* const text = "Play, Stop ,Rec";
  // Each round lets one more allocation through, so the refusal moves from the first allocation to
  // the last. The loop ends at the first round in which nothing is refused.
  for (std::uint64_t allowed = 0;; ++allowed) {
    OwnedSequence sequence({4, 5, 6});
    bool outOfMemory = false;
    // Armed only after the sequence is built, so the allocations for its own buttons do not use up
    // the allowance.
    FailingAllocator::FailAfter(allowed);
    const char* at = ParseSequence(sequence.Value, text, &outOfMemory);
    const bool refused = FailingAllocator::Refused();
    FailingAllocator::Disarm();
    if (!refused) {
      // In the first round without a refusal the parse must have used exactly the allowance, which
      // shows that the earlier rounds refused each of its allocations in turn.
      EXPECT_EQ(FailingAllocator::AllocationsSinceArmed(), allowed) << "a parse allocation was never refused";
      EXPECT_EQ(at, nullptr);
      EXPECT_EQ(sequence.Buttons(), (std::vector<ButtonCode>{37, 39, 40}));
      EXPECT_GE(allowed, 1u);
      break;
    }
    // Running out of memory reports the start of the text. A bad first item can give the same
    // position, so only the flag tells the two apart.
    EXPECT_EQ(at, text) << "after " << allowed << " allocations";
    EXPECT_TRUE(outOfMemory) << "after " << allowed << " allocations";
    EXPECT_EQ(sequence.Buttons(), (std::vector<ButtonCode>{4, 5, 6})) << "after " << allowed << " allocations";
  }
}

TEST(SequenceTextOutOfMemory, FormatGivesNullWhenMemoryRunsOut) {
  OwnedSequence sequence({1, 2});
  // An allowance of zero refuses the very first allocation.
  FailingAllocator::FailAfter(0);
  char* text = FormatSequence(sequence.Value);
  FailingAllocator::Disarm();
  EXPECT_EQ(text, nullptr);
  ReleaseString(text);
}
