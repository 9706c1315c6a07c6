// How remote-host reads a plug-in's ExplainLastEvent: whatever length the
// text has and however the plug-in ends its lines, every line arrives whole
// and nothing is read past what the plug-in wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/remote-host/explanation_text.h"

namespace {

// A plug-in that answers as ExplainLastEvent should: `text`, cut to the
// buffer, and its whole length. Counts the calls.
struct HonestPlugin {
  std::string Text;
  int Calls = 0;
  std::uint32_t operator()(char* buffer, std::uint32_t size) {
    ++Calls;
    const std::size_t copied = Text.size() < size ? Text.size() : size - 1;
    std::memcpy(buffer, Text.data(), copied);
    buffer[copied] = '\0';
    return static_cast<std::uint32_t>(Text.size());
  }
};

TEST(ExplanationText, EveryLineArrivesWholeInOneCallOrTwo) {
  const std::string longLine(5000, 'x');  // more than the first buffer holds
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::string> Lines;
    int Calls;
  } const cases[] = {
      {"lines ended by \\n",
       "\"Play\" \"Held\": consumed\n    posted to window 0x100\n",
       {"\"Play\" \"Held\": consumed", "    posted to window 0x100"},
       1},
      {"CRLF and no end after the last line", "first\r\n\r\nlast", {"first", "", "last"}, 1},
      {"nothing to tell", "", {}, 1},
      {"a text longer than the first buffer", "start\n" + longLine + "\nend\n", {"start", longLine, "end"}, 2},
      {"exactly the first buffer's size", std::string(4095, 'y') + "\n", {std::string(4095, 'y')}, 2},
  };
  for (const Case& c : cases) {
    HonestPlugin plugin{c.Text};
    EXPECT_EQ(c.Lines, ExplanationLines(std::ref(plugin))) << c.Name;
    EXPECT_EQ(c.Calls, plugin.Calls) << c.Name;
  }
}

TEST(ExplanationText, APlugInThatClaimsMoreThanItWritesOrThanIsReadIsCut) {
  // Says four gigabytes and writes one line: the line, and where it was cut,
  // without a buffer of that size.
  std::uint32_t largest = 0;
  auto boasting = [&](char* buffer, std::uint32_t size) -> std::uint32_t {
    if (size > largest) largest = size;
    std::strcpy(buffer, "one line\n");
    return 0xFFFFFFFFu;
  };
  EXPECT_EQ((std::vector<std::string>{"one line", "(cut after 9 of the 4294967295 bytes the plug-in gave)"}),
            ExplanationLines(boasting));
  EXPECT_EQ(MaxExplanationBytes, largest);

  // Says fewer bytes than the buffer holds and leaves no terminator: only those are read.
  auto unterminated = [](char* buffer, std::uint32_t size) -> std::uint32_t {
    std::memset(buffer, 'z', size);
    std::memcpy(buffer, "ok\n", 3);
    return 3;
  };
  EXPECT_EQ(std::vector<std::string>{"ok"}, ExplanationLines(unterminated));
}

}  // namespace
