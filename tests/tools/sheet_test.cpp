// cfgtool sheet without a browser: how its texts are measured, wrapped,
// shortened and escaped, what the page holds for a configuration, and the
// command's files and refusals. sheet_browser_test.py draws the pages in
// Chromium.
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "model/owned_string.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/read_back.h"
#include "tests/tools/run_cfgtool.h"
#include "tools/cfgtool/example_config.h"
#include "tools/cfgtool/sheet_command.h"
#include "tools/cfgtool/sheet_document.h"
#include "tools/cfgtool/sheet_text.h"

namespace {

constexpr SheetFont Words{9, false};

std::string Plain(const std::vector<SheetText>& lines) {
  std::string joined;
  for (const SheetText& line : lines) joined += PlainText(line) + "|";
  return joined;
}

std::string Markup(const std::string& text) {
  std::string out;
  AppendMarkup(out, text);
  return out;
}

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// The page AppendSheet draws of `list` for a file named `fileName`.
std::string SheetOf(const ControlSetList& list, const char* fileName = "Tobrelfin.cfg") {
  SheetOptions options;
  options.FileName = fileName;
  std::string page;
  AppendSheet(list, options, page);
  return page;
}

TEST(SheetText, WrapsAtBlanksAndShortensWithDotsWithinTheWidth) {
  const double width = 64;
  const SheetText text{{"Activate control set \"Media\".", false}};
  // The same text in more or fewer lines than it needs.
  EXPECT_EQ("Activate control|set \"Media\".|", Plain(FitText(text, width, 5, Words)));
  bool cut = false;
  const std::vector<SheetText> one = FitText(text, width, 1, Words, &cut);
  EXPECT_TRUE(cut);
  ASSERT_EQ(1u, one.size());
  EXPECT_EQ(0u, PlainText(one[0]).find("Activate co"));
  EXPECT_EQ("...", PlainText(one[0]).substr(PlainText(one[0]).size() - 3));
  EXPECT_LE(MeasureText(one[0], Words), width);
  // A word longer than the line is split where it may be, else anywhere.
  EXPECT_EQ("SendMessage(|Window,32769,|2,42)|",
            Plain(FitText({{"SendMessage(Window,32769,2,42)", false}}, width, 5, Words)));
  const std::vector<SheetText> long_word = FitText({{std::string(40, 'W'), false}}, width, 3, Words, &cut);
  EXPECT_TRUE(cut);
  for (const SheetText& line : long_word) EXPECT_LE(MeasureText(line, Words), width) << PlainText(line);
  // Blanks at the ends of lines go; a blank text gives no line.
  EXPECT_EQ("a b|", Plain(FitText({{"   a b   ", false}}, width, 3, Words)));
  EXPECT_TRUE(FitText({{"     ", false}}, width, 3, Words).empty());
  // Bold and larger letters are wider.
  EXPECT_GT(MeasureText("Power", SheetFont{9, true}), MeasureText("Power", Words));
  EXPECT_GT(MeasureText("Power", SheetFont{18, false}), 1.9 * MeasureText("Power", Words));
}

TEST(SheetText, NeverSplitsALetterFromItsMarksAndCountsUnknownCharactersWide) {
  // "e" with three marks, as a line of width for one of them only.
  const std::string marked = "e\xCC\x81\xCC\x82\xCC\x83";
  const SheetText text{{marked + marked + marked + marked, false}};
  for (const SheetText& line : FitText(text, MeasureText(marked, Words) * 1.5, 10, Words)) {
    const std::string plain = PlainText(line);
    EXPECT_EQ(0u, plain.size() % marked.size()) << plain;
  }
  // Ideographs and emoji take at least an em; joiners nothing of their own.
  EXPECT_GE(MeasureText("\xE6\x97\xA5", Words), 9.0);
  EXPECT_GE(MeasureText("\xF0\x9F\x93\xBA", Words), 9.0);
  EXPECT_LT(MeasureText("a\xE2\x80\x8B", Words), MeasureText("aa", Words));
  // A mark that no font the sheet knows holds may be drawn with a width.
  EXPECT_GE(MeasureText("Z\xCD\x94\xCD\xA7", Words), MeasureText("Z", Words) + 2 * 9.0);
}

TEST(SheetText, MarkupHoldsTheCharactersAndNothingElse) {
  struct Case {
    std::string Text;
    std::string Markup;
  };
  const Case cases[] = {
      {"</svg><script>x</script>", "&lt;/svg&gt;&lt;script&gt;x&lt;/script&gt;"},
      {"\"Q\" & 'A'", "&quot;Q&quot; &amp; &#39;A&#39;"},
      {"&amp;", "&amp;amp;"},
      {"a\x01z\x7F", "a\xEF\xBF\xBDz\xEF\xBF\xBD"},  // controls become U+FFFD
      {"line\nfeed", "line\nfeed"},                  // titles keep their lines
      {"\xFF\xC3(", "\xEF\xBF\xBD\xEF\xBF\xBD("},    // not UTF-8
      {"\xEF\xBF\xBE", "\xEF\xBF\xBD"},              // a noncharacter
      {"\xD7\xA9\xD7\x9C", "\xD7\xA9\xD7\x9C"},      // Hebrew stays
  };
  for (const Case& c : cases) EXPECT_EQ(c.Markup, Markup(c.Text)) << c.Text;
  // Names from the file keep a direction of their own.
  std::string out;
  AppendMarkup(out, SheetText{{"set \"", false}, {"a<b", true}, {"\".", false}});
  EXPECT_EQ(
      "set &quot;\xE2\x81\xA8"
      "a&lt;b\xE2\x81\xA9&quot;.",
      out);
}

TEST(SheetText, FileStringsLoseControlsAndDirectionOverrides) {
  EXPECT_EQ("a b\xEF\xBF\xBD", SheetString("a\tb\x07"));
  // "exe.evil" behind a right-to-left override would show as "live.exe" (the
  // cleaning of the text, after the code page's conversion).
  EXPECT_EQ("\\exe.evil", CleanText("\\\xE2\x80\xAE"
                                    "exe.evil"));
  // An isolate's end would close the sheet's own.
  EXPECT_EQ("ab", CleanText("a\xE2\x81\xA9"
                            "b"));
  EXPECT_EQ("", SheetString(nullptr));
#ifdef _WIN32
  // The plug-in's bytes are in the system code page: "Müsik" in 1252.
  if (GetACP() == 1252) {
    EXPECT_EQ("M\xC3\xBCsik", SheetString("M\xFCsik"));
    EXPECT_EQ("\xE2\x82\xAC", SheetString("\x80"));  // the euro sign
  }
#else
  // Natively the bytes are the text where they are UTF-8.
  EXPECT_EQ("caf\xC3\xA9", SheetString("caf\xC3\xA9"));
  EXPECT_EQ("caf\xEF\xBF\xBD", SheetString("caf\xE9"));
#endif
}

TEST(SheetCommand, DefaultOutIsBesideFileWithHtml) {
  const std::pair<const char*, const char*> cases[] = {
      {"Tobrelfin.cfg", "Tobrelfin.html"},
      {"dir.v2/config", "dir.v2/config.html"},
      {".cfg", ".cfg.html"},
      {"a/b.c.cfg", "a/b.c.html"},
      {"x.html", "x.html"},  // FILE itself: refused by the command
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, DefaultSheetPath(c.first)) << c.first;
}

class SheetCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Made());
    config_ = folder_.File("Tobrelfin.cfg");
    ASSERT_EQ(CfgToolOk, RunCfgToolWith({"example", config_.c_str()}).Status);
  }

  TempFolder folder_;
  std::string config_;
};

TEST_F(SheetCommandTest, WritesBesideTheFileAndReplacesOnlyWithForce) {
  const std::string page = folder_.File("Tobrelfin.html");
  CfgToolOutcome done = RunCfgToolWith({"sheet", config_.c_str()});
  ASSERT_EQ(CfgToolOk, done.Status) << done.Err;
  EXPECT_NE(std::string::npos, done.Out.find("Tobrelfin.html (3 control sets, a page each)")) << done.Out;
  const std::string first = ReadText(page);
  EXPECT_EQ(3u, Count(first, "<section class=\"page\""));

  // There already: left alone without --force.
  CfgToolOutcome again = RunCfgToolWith({"sheet", config_.c_str(), "--set", "media"});
  EXPECT_EQ(CfgToolRefused, again.Status);
  EXPECT_NE(std::string::npos, again.Err.find("--force")) << again.Err;
  EXPECT_EQ(first, ReadText(page));
  again = RunCfgToolWith({"sheet", "--set=MEDIA", config_.c_str(), "--force"});
  ASSERT_EQ(CfgToolOk, again.Status) << again.Err;
  EXPECT_EQ(1u, Count(ReadText(page), "<section class=\"page\""));
  EXPECT_NE(std::string::npos, ReadText(page).find("id=\"set-1\""));

  // "-" is standard output; an index names a set too.
  const CfgToolOutcome out = RunCfgToolWith({"sheet", config_.c_str(), "-", "--set", "2"});
  ASSERT_EQ(CfgToolOk, out.Status) << out.Err;
  EXPECT_EQ(0u, out.Out.find("<!DOCTYPE html>"));
  EXPECT_NE(std::string::npos, out.Out.find("id=\"set-2\""));
}

TEST_F(SheetCommandTest, RefusesWhatWouldLoseOrMisleadAndSaysWhy) {
  struct Case {
    std::vector<const char*> Arguments;
    int Status;
    const char* Said;
  };
  const std::string html = folder_.File("x.html");
  ASSERT_EQ(CfgToolOk, RunCfgToolWith({"example", html.c_str()}).Status);  // a configuration named x.html
  const std::string missing = folder_.File("missing.cfg");
  const std::string folder = folder_.File("");
  const Case cases[] = {
      {{"sheet", config_.c_str(), "--set", "Games"}, CfgToolNotLoaded, "has no control set \"Games\""},
      {{"sheet", config_.c_str(), "--set", "3"}, CfgToolNotLoaded, "an index from 0 to 2"},
      {{"sheet", config_.c_str(), "--set"}, CfgToolUsage, "--set needs the name"},
      {{"sheet", config_.c_str(), "--set", "a", "--set", "b"}, CfgToolUsage, "given twice"},
      {{"sheet", config_.c_str(), "out.html", "extra"}, CfgToolUsage, "one argument too many"},
      {{"sheet"}, CfgToolUsage, "FILE is missing"},
      {{"sheet", config_.c_str(), config_.c_str(), "--force"}, CfgToolRefused, "OUT is FILE itself"},
      {{"sheet", html.c_str(), "--force"}, CfgToolRefused, "OUT is FILE itself"},
      {{"sheet", missing.c_str()}, CfgToolNotLoaded, "missing.cfg"},
      {{"sheet", folder.c_str()}, CfgToolNotLoaded, "not a regular file"},
  };
  for (const Case& c : cases) {
    const CfgToolOutcome outcome = RunCfgToolWith(c.Arguments);
    EXPECT_EQ(c.Status, outcome.Status) << c.Said;
    EXPECT_NE(std::string::npos, outcome.Err.find(c.Said)) << outcome.Err;
  }
  EXPECT_FALSE(ReadText(folder_.File("Tobrelfin.html")).size() > 0);
}

TEST_F(SheetCommandTest, AFileCutShortIsDrawnAsFarAsItWasReadAndSaysSo) {
  std::string bytes = ReadText(config_);
  bytes.resize(bytes.size() - 40);
  const std::string cut = folder_.File("cut.cfg");
  ASSERT_TRUE(WriteText(cut, bytes));
  const CfgToolOutcome outcome = RunCfgToolWith({"sheet", cut.c_str(), "-"});
  EXPECT_EQ(CfgToolNotLoaded, outcome.Status);
  EXPECT_NE(std::string::npos, outcome.Err.find("drew what could be read")) << outcome.Err;
  EXPECT_NE(std::string::npos, outcome.Out.find("The file did not load completely"));
}

// What the page holds for the example: the sets' buttons by what they do,
// the default's words where a set passes a button on, the process map on
// the first page only.
TEST(SheetDocument, DrawsEverySetWithItsWordsAndTheProcessMapOnce) {
  ControlSetList example;
  ASSERT_TRUE(BuildExampleConfiguration(example));
  const std::string page = SheetOf(example);
  EXPECT_EQ(3u, Count(page, "<section class=\"page\""));
  EXPECT_EQ(180u, Count(page, "<g class=\"button"));
  EXPECT_EQ(1u, Count(page, "Used when these programs are in front"));
  EXPECT_NE(std::string::npos, page.find(">Press Shift+H.</text>"));
  EXPECT_NE(std::string::npos, page.find(">Default: Execute</text>"));  // Number 3 in Media
  EXPECT_NE(std::string::npos, page.find("Number 5\nNothing mapped</title>"));
  EXPECT_NE(std::string::npos, page.find(">A, B, C: SendMessage(Window,32770,3,0)</text>"));
  EXPECT_EQ(std::string::npos, page.find("<script"));
  EXPECT_NE(std::string::npos, page.find("Content-Security-Policy\" content=\"default-src 'none'"));
}

TEST(SheetDocument, TheProcessMapSaysWhenItIsUsedAndWhatNoMatchGives) {
  ControlSetList example;
  ASSERT_TRUE(BuildExampleConfiguration(example));
  const std::string before = SheetOf(example);
  EXPECT_EQ(std::string::npos, before.find("when another program"));
  EXPECT_EQ(std::string::npos, before.find("keeps the active set"));

  example.Settings.FollowForeground = true;
  example.Settings.WhenNothingMatches = NoMatchRule::KeepActive;
  const std::string page = SheetOf(example);
  // The note's lines, joined; whole, or its whole text would stand in a title.
  EXPECT_EQ(std::string::npos, page.find("<title>when another program"));
  std::string shown;
  for (std::size_t at = page.find(">when another program"); at != std::string::npos && shown.size() < 400;
       at = page.find(">", page.find("<text", at))) {
    const std::size_t end = page.find("</text>", at);
    shown += page.substr(at + 1, end - at - 1) + " ";
    if (shown.find("active set.") != std::string::npos) break;
  }
  EXPECT_EQ(
      shown,
      "when another program comes to the front, and by &quot;Activate based on focus&quot;; the first that matches "
      "counts, any other program keeps the active set. ")
      << shown;
}

TEST(SheetDocument, NamesAreTextEverywhereTheyStand) {
  ControlSetList list;
  const char* hostile = "</svg><script>alert(1)</script>";
  ASSERT_NE(nullptr, list.AddNamed("Default"));
  ASSERT_NE(nullptr, list.AddNamed(hostile));
  ASSERT_NE(nullptr, list.Processes.Add(hostile, 1));
  Action& action = list.GetItem(0)->Keys.GetEntry(1, EventPushed)->Action;
  action.Reset(ActionType::RunProgram);
  ASSERT_TRUE(DuplicateString("C:\\<img src=x onerror=alert(1)>", &action.Run.Program));
  action.Flags |= ActionEnabled;
  Action& activate = list.GetItem(0)->Keys.GetEntry(2, EventPushed)->Action;
  activate.Reset(ActionType::ControlSetAction);
  activate.Set.SetIndex = 1;
  activate.Flags |= ActionEnabled;
  const std::string page = SheetOf(list, "<b>&amp;.cfg");
  EXPECT_EQ(std::string::npos, page.find("<script"));
  EXPECT_EQ(std::string::npos, page.find("<img"));
  EXPECT_EQ(std::string::npos, page.find("<b>"));
  EXPECT_NE(std::string::npos, page.find("&lt;/svg&gt;&lt;script&gt;alert(1)&lt;/script&gt;"));
  EXPECT_NE(std::string::npos, page.find("&lt;b&gt;&amp;amp;.cfg"));
  // Every "<" of the page opens or closes one of the sheet's own elements.
  const std::vector<std::string> own = {"!DOCTYPE", "html",    "head", "meta", "title", "style", "body",
                                        "p",        "section", "svg",  "rect", "g",     "text"};
  for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
    std::size_t name = at + 1 + (page[at + 1] == '/' ? 1 : 0);
    std::size_t end = name;
    while (end < page.size() && (std::isalpha(static_cast<unsigned char>(page[end])) || page[end] == '!')) ++end;
    const std::string tag = page.substr(name, end - name);
    EXPECT_NE(own.end(), std::find(own.begin(), own.end(), tag)) << page.substr(at, 20);
  }
}

}  // namespace
