// The event language of remote-host: button names, script lines, the
// command line, and how a wrong line is reported.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tools/remote-host/host_script.h"

namespace {

// Button names match in any letter case and numbers run from 0 to 59, so "59" is Guide and "60" is
// refused. The refused rows cover a sign, a leading blank, a trailing letter, three digits, the
// empty name and a name cut short such as "Vol".
TEST(ButtonName, ShortNamesInAnyCaseAndNumbersNameButtons) {
  struct Case {
    const char* Name;
    int Button;  // -1: not a button
  } const cases[] = {
      {"Vol+", 25}, {"vol+", 25}, {"LCLK", 11},   {"ati", 54}, {"TV-2", 56}, {"Guide", 59},
      {"0", 0},     {"9", 9},     {"10", 10},     {"59", 59},  {"60", -1},   {"-1", -1},
      {"", -1},     {"Vol", -1},  {"LClick", -1}, {"1x", -1},  {"123", -1},  {" 1", -1},
  };
  for (const Case& c : cases) {
    // 200 lies outside 0 to 59, so a refused name that still wrote a button would show up in the
    // second check below.
    ButtonCode button = 200;
    const bool parsed = ParseButtonName(c.Name, button);
    EXPECT_EQ(c.Button >= 0, parsed) << c.Name;
    // A refused name leaves the button alone.
    EXPECT_EQ(parsed ? c.Button : 200, button) << c.Name;
  }
}

// Ten script lines give eight events, as the comment line and the blank line give none. The other
// lines mix in what the parser must tolerate: indentation, several blanks between words, a comment
// after a button, a CRLF ending and keywords in capitals.
TEST(HostScript, ReadsEveryEventWithCommentsAndBlankLines) {
  const std::string script =
      "# a demo\n"
      "\n"
      "press 1\n"
      "  push   Vol+   # louder\n"
      "release vol+\r\n"
      "hold DPU\n"
      "WAIT 250\n"
      "configure\n"
      "echo ==  Step 2: # not a comment here  \n"
      "echo\n";
  std::vector<HostEvent> events;
  std::string error;
  // The checks below index into events, so a failed parse or a wrong count has to end the test
  // here rather than read past the vector's end.
  ASSERT_TRUE(ParseHostScript(script, events, error)) << error;
  ASSERT_EQ(8u, events.size());
  EXPECT_EQ(HostEventKind::Press, events[0].Kind);
  EXPECT_EQ(1, events[0].Button);
  EXPECT_EQ(HostEventKind::Push, events[1].Kind);
  EXPECT_EQ(25, events[1].Button);
  EXPECT_EQ(HostEventKind::Release, events[2].Kind);
  EXPECT_EQ(25, events[2].Button);
  EXPECT_EQ(HostEventKind::Hold, events[3].Kind);
  EXPECT_EQ(16, events[3].Button);
  EXPECT_EQ(HostEventKind::Wait, events[4].Kind);
  EXPECT_EQ(250u, events[4].Milliseconds);
  EXPECT_EQ(HostEventKind::Configure, events[5].Kind);
  EXPECT_EQ(HostEventKind::Echo, events[6].Kind);
  // Echo takes the rest of its line as text: blanks at both ends go, the double blank inside
  // stays, and a # does not start a comment. A bare echo gives an event with empty text.
  EXPECT_EQ("==  Step 2: # not a comment here", events[6].Text);
  EXPECT_EQ(HostEventKind::Echo, events[7].Kind);
  EXPECT_EQ("", events[7].Text);
}

TEST(HostScript, EventsWhileConfigureRunsAndFromASecondThread) {
  const std::string script =
      "configure open\n"
      "thread push Chan+\n"
      "THREAD hold 23   # the same button by number\n"
      "push chan+\n"
      "thread press 1\n"
      "Wait Closed\n"
      "configure\n";
  std::vector<HostEvent> events;
  std::string error;
  ASSERT_TRUE(ParseHostScript(script, events, error)) << error;
  struct Expected {
    HostEventKind Kind;
    int Button;
    bool OtherThread;
  } const expected[] = {
      {HostEventKind::ConfigureOpen, 0, false}, {HostEventKind::Push, 23, true}, {HostEventKind::Hold, 23, true},
      {HostEventKind::Push, 23, false},         {HostEventKind::Press, 1, true}, {HostEventKind::WaitClosed, 0, false},
      {HostEventKind::Configure, 0, false},
  };
  ASSERT_EQ(sizeof expected / sizeof expected[0], events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].Kind, events[i].Kind);
    EXPECT_EQ(expected[i].Button, events[i].Button);
    EXPECT_EQ(expected[i].OtherThread, events[i].OtherThread);
  }

  // On a command line, "configure" followed by a wait stays two events.
  const char* argv[] = {"remote-host", "configure", "wait", "20", "configure", "open", "thread", "release", "2"};
  HostOptions options;
  ASSERT_TRUE(ParseHostCommandLine(sizeof argv / sizeof argv[0], argv, options, error)) << error;
  ASSERT_EQ(4u, options.Events.size());
  EXPECT_EQ(HostEventKind::Configure, options.Events[0].Kind);
  EXPECT_EQ(HostEventKind::Wait, options.Events[1].Kind);
  EXPECT_EQ(HostEventKind::ConfigureOpen, options.Events[2].Kind);
  EXPECT_EQ(HostEventKind::Release, options.Events[3].Kind);
  EXPECT_TRUE(options.Events[3].OtherThread);
}

TEST(HostScript, AWrongLineIsReportedWithItsNumberAndNothingIsKept) {
  struct Case {
    const char* Script;
    const char* Error;
  } const cases[] = {
      {"press 1\n\n# fine so far\npress Vol++\n", "4: unknown button \"Vol++\""},
      {"press 60\n", "1: unknown button \"60\""},
      {"press\n", "1: press needs a button"},
      {"press 1\npish 2\n", "2: unknown event \"pish\""},
      {"press 1 2\n", "1: unexpected \"2\" after press"},
      {"configure now\n", "1: unexpected \"now\" after configure"},
      {"wait\n", "1: wait needs a number of milliseconds, or closed"},
      {"wait soon\n", "1: wait: \"soon\" is not a number of milliseconds from 0 to 600000, nor closed"},
      {"configure open now\n", "1: unexpected \"now\" after configure"},
      {"thread\n", "1: thread needs a button event"},
      {"thread wait 5\n", "1: thread takes a button event (push, release, hold or press), not wait"},
      {"thread echo hi\n", "1: thread takes a button event (push, release, hold or press), not echo"},
      {"thread thread push 1\n", "1: unknown event \"thread\""},
      {"thread push\n", "1: push needs a button"},
      {"wait -5\n", "1: wait: \"-5\" is not a number of milliseconds"},
      {"wait 600001\n", "1: wait: \"600001\" is not a number"},
      {"wait 10ms\n", "1: wait: \"10ms\" is not a number"},
      {"press 1#no blank before the hash\n", "1: unknown button \"1#no\""},
      // Bytes that are no text are shown escaped; UTF-8 text is shown as it is.
      {"pr\xFF\xFEss 1\n", "1: unknown event \"pr\\xFF\\xFEss\""},
      {"press \x1B[31m\n", "1: unknown button \"\\x1B[31m\""},
      {"press Lautst\xC3\xA4rke\n", "1: unknown button \"Lautst\xC3\xA4rke\""},
      {"press \xC3\n", "1: unknown button \"\\xC3\""},
      // An overlong form and a surrogate look like UTF-8 and are none.
      {"press \xE0\x80\xB1\n", "1: unknown button \"\\xE0\\x80\\xB1\""},
      {"press \xED\xA0\x80\n", "1: unknown button \"\\xED\\xA0\\x80\""},
  };
  for (const Case& c : cases) {
    std::vector<HostEvent> events(1, HostEvent{HostEventKind::Configure, 0, 0, "kept"});
    std::string error;
    EXPECT_FALSE(ParseHostScript(c.Script, events, error)) << c.Script;
    EXPECT_EQ(0u, error.find(c.Error)) << c.Script << " gave: " << error;
    ASSERT_EQ(1u, events.size()) << c.Script;
    EXPECT_EQ("kept", events[0].Text);
  }
}

TEST(HostScript, ANulByteOrAnOverlongLineIsAWrongLine) {
  // "echo " is 5 bytes, so the whole line comes to exactly MaxScriptLineBytes. It is accepted with
  // its line end, which therefore does not count towards the limit, and one more x is refused.
  const std::string longest = "echo " + std::string(MaxScriptLineBytes - 5, 'x');
  struct Case {
    // Rows with a NUL pass an explicit byte count, because a string built from the bare literal
    // would stop at the NUL and never carry it to the parser. For the first row that is 7 bytes of
    // "press 1", the NUL, 4 of "junk" and the newline: 13. Columns count from 1, so that NUL is at
    // column 8.
    std::string Script;
    const char* Error;  // null: accepted
  } const cases[] = {
      // The word would end at the NUL unseen and "press 1" run.
      {std::string("press 1\0junk\n", 13), "1: a NUL byte at column 8"},
      {std::string("press 1\npress 2\0\n", 17), "2: a NUL byte at column 8"},
      {std::string("echo a\0b\n", 10), "1: a NUL byte at column 7"},
      {std::string("# a comment\0\n", 13), "1: a NUL byte at column 12"},
      {longest + "\n", nullptr},
      {"press 1\n" + longest + "x\n", "2: the line is longer than 4096 bytes"},
      {"press 1\n" + std::string(100000, ' '), "2: the line is longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    std::vector<HostEvent> events;
    std::string error;
    const bool parsed = ParseHostScript(c.Script, events, error);
    // The message shows at most 40 bytes of the script, as one row is 100000 blanks long.
    EXPECT_EQ(c.Error == nullptr, parsed) << c.Script.substr(0, 40) << " gave: " << error;
    if (c.Error != nullptr) {
      EXPECT_EQ(0u, error.find(c.Error)) << c.Script.substr(0, 40) << " gave: " << error;
      EXPECT_TRUE(events.empty());
    }
  }
}

// Both ends of the range: 600000 passes here while 600001 is refused in the table of wrong lines,
// and 0 is a valid wait. The second line has no line end and still counts.
TEST(HostScript, TheLongestWaitIsAccepted) {
  std::vector<HostEvent> events;
  std::string error;
  ASSERT_TRUE(ParseHostScript("wait 600000\nwait 0", events, error)) << error;
  ASSERT_EQ(2u, events.size());
  EXPECT_EQ(600000u, events[0].Milliseconds);
  EXPECT_EQ(0u, events[1].Milliseconds);
}

// A script file in a temporary folder of its own.
class ScriptFile {
 public:
  explicit ScriptFile(const char* text) : path_(folder_.File("events.script")) {
    // Binary mode keeps the bytes as given, so a test's "\r\n" or "\n" reaches the parser
    // unchanged on Windows too. fputs stops at a NUL, so a script with one in it cannot be written
    // through this class.
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (file != nullptr) {
      std::fputs(text, file);
      std::fclose(file);
    }
  }
  const std::string& Path() const { return path_; }

 private:
  // Must stay declared before path_: members are initialised in order of declaration, and path_ is
  // built from a name this folder gives.
  TempFolder folder_;
  std::string path_;
};

// Options may stand between and after events: --script comes after a push, and --explain ends the
// line. Echo takes a single argument, so a text with a blank in it arrives as one event.
TEST(HostCommandLine, OptionsEventsAndTheScriptComeTogether) {
  ScriptFile script("press A\nwait 5\n");
  const std::string path = script.Path();
  const char* argv[] = {"remote-host", "--plugin",   "x.dll",     "push",      "Play",
                        "--script",    path.c_str(), "--appdata", "C:\\data",  "echo",
                        "hello world", "wait",       "20",        "configure", "--explain"};
  HostOptions options;
  std::string error;
  ASSERT_TRUE(ParseHostCommandLine(sizeof argv / sizeof argv[0], argv, options, error)) << error;
  EXPECT_EQ("x.dll", options.Plugin);
  EXPECT_TRUE(options.Explain);
  EXPECT_EQ("C:\\data", options.AppData);
  EXPECT_EQ(std::vector<std::string>{path}, options.Scripts);
  EXPECT_FALSE(options.Help);
  // The script's events first, then those of the command line in their order.
  ASSERT_EQ(6u, options.Events.size());
  EXPECT_EQ(HostEventKind::Press, options.Events[0].Kind);
  EXPECT_EQ(42, options.Events[0].Button);
  EXPECT_EQ(HostEventKind::Wait, options.Events[1].Kind);
  EXPECT_EQ(HostEventKind::Push, options.Events[2].Kind);
  EXPECT_EQ(37, options.Events[2].Button);
  EXPECT_EQ(HostEventKind::Echo, options.Events[3].Kind);
  EXPECT_EQ("hello world", options.Events[3].Text);
  EXPECT_EQ(20u, options.Events[4].Milliseconds);
  EXPECT_EQ(HostEventKind::Configure, options.Events[5].Kind);
}

// The file called second is given first, so its events must lead: 2, the echo, then 1. "press 3"
// stands between the two scripts on the command line and still runs last. Were the byte order mark
// not skipped, it would stick to the first word and make "press" an unknown event.
TEST(HostCommandLine, ScriptsRunInTheOrderGivenAndAByteOrderMarkIsSkipped) {
  ScriptFile first("press 1\n");
  ScriptFile second("\xEF\xBB\xBFpress 2\r\necho Grüße\n");
  const char* argv[] = {"remote-host", "--script", second.Path().c_str(), "press",
                        "3",           "--script", first.Path().c_str()};
  HostOptions options;
  std::string error;
  ASSERT_TRUE(ParseHostCommandLine(sizeof argv / sizeof argv[0], argv, options, error)) << error;
  EXPECT_EQ((std::vector<std::string>{second.Path(), first.Path()}), options.Scripts);
  ASSERT_EQ(4u, options.Events.size());
  EXPECT_EQ(2, options.Events[0].Button);
  EXPECT_EQ("Grüße", options.Events[1].Text);
  EXPECT_EQ(1, options.Events[2].Button) << "the second script after the first";
  EXPECT_EQ(3, options.Events[3].Button) << "the command line's events last";
}

TEST(HostCommandLine, ButtonsVersionAndHelpAreFlags) {
  const char* argv[] = {"remote-host", "--buttons", "--version", "-h"};
  HostOptions options;
  std::string error;
  ASSERT_TRUE(ParseHostCommandLine(4, argv, options, error)) << error;
  EXPECT_TRUE(options.Buttons && options.Version && options.Help);
  EXPECT_TRUE(options.Events.empty());

  // The list: one line a button, its number, short name and long name.
  const std::string list = ButtonList();
  EXPECT_EQ(60, std::count(list.begin(), list.end(), '\n'));
  // Numbers are padded to two places, so 0 starts with a blank. The searches below begin with a
  // newline to pin their match to the start of a line.
  EXPECT_EQ(0u, list.find(" 0  0      Number 0\n"));
  EXPECT_NE(std::string::npos, list.find("\n25  Vol+   Volume Up\n"));
  EXPECT_NE(std::string::npos, list.find("\n59  Guide  Guide (RW2+)\n"));
}

// Files that are no script: no regular file (read without end, or blocking
// on opening), a line without end, a file larger than any script.
TEST(HostScriptFile, WhatIsNoScriptFileIsRefusedByName) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  // One MiB without a line end stays below the size limit for scripts, so this file has to be
  // refused for its line length and not for its size.
  const std::string endless = folder.File("endless.script");
  ASSERT_TRUE(WriteBytes(endless, std::vector<std::uint8_t>(1 << 20, 'x')));
  const std::string lateLong = folder.File("late.script");
  const std::string late = "press 1\n\npress 2\n" + std::string(5000, 'y') + "\npress 3\n";
  ASSERT_TRUE(WriteBytes(lateLong, std::vector<std::uint8_t>(late.begin(), late.end())));
  const std::string nul = folder.File("with-nul.script");
  ASSERT_TRUE(WriteBytes(nul, {'p', 'r', 'e', 's', 's', ' ', '1', '\n', 'p', 0, '\n'}));
  const std::string large = folder.File("large.script");
  {
    // Each line is a valid event of 8 bytes, and the loop stops just past MaxScriptBytes, so size
    // is the one reason to refuse this file.
    std::string lines;
    while (lines.size() <= MaxScriptBytes) lines += "press 1\n";
    ASSERT_TRUE(WriteBytes(large, std::vector<std::uint8_t>(lines.begin(), lines.end())));
  }
  struct Case {
    std::string Path;
    std::string Error;
  } cases[] = {
      {endless, endless + ":1: the line is longer than 4096 bytes"},
      {lateLong, lateLong + ":4: the line is longer than 4096 bytes"},
      {nul, nul + ":2: a NUL byte at column 2 (a script is text, one event a line)"},
      {large, large + ": is larger than 16 MiB; it was not read"},
      {folder.Path(), folder.Path() + ": is a folder, not a regular file; it was not read"},
#ifdef _WIN32
      {"NUL", "NUL: is a device or other special file, not a regular file; it was not read"},
#else
      {"/dev/zero", "/dev/zero: is a device or other special file, not a regular file; it was not read"},
      {folder.File("fifo"), folder.File("fifo") + ": is a FIFO, not a regular file; it was not read"},
#endif
  };
#ifndef _WIN32
  // The table above holds just the path; the FIFO itself has to exist before the loop, or the load
  // would fail for a missing file instead.
  ASSERT_EQ(0, mkfifo(folder.File("fifo").c_str(), 0666));
#endif
  for (const Case& c : cases) {
    std::vector<HostEvent> events;
    std::string error;
    EXPECT_FALSE(LoadHostScript(c.Path.c_str(), events, error)) << c.Path;
    // The whole message is compared here, not just its start, so a change of wording in the loader
    // has to be made in this table too.
    EXPECT_EQ(c.Error, error);
    EXPECT_TRUE(events.empty()) << c.Path;
  }
}

// Where the mapping below sends "@script".
std::string MappedScriptPath;

// Stands in for a caller's path conversion. The prefix makes a mapped value visible: "/data"
// becomes "mapped:/data". "@script" has to lead to a real file, so a test that uses it must set
// MappedScriptPath before it parses.
std::string MapForTest(const std::string& path) { return path == "@script" ? MappedScriptPath : "mapped:" + path; }

// 10 and 60000 are the two ends of the accepted range; 9 and 60001 are refused in the table of
// mistakes. --record and --hold-repeat come before --remote here, so whether they are allowed
// cannot be judged until the whole command line is read.
TEST(HostCommandLine, TheVirtualRemoteTakesItsHoldTimesAndARecording) {
  const char* argv[] = {"remote-host",   "--record", "/tmp/session.script",
                        "--hold-repeat", "60000",    "--remote",
                        "--hold-delay",  "10",       "--force"};
  HostOptions options;
  std::string error;
  ASSERT_TRUE(ParseHostCommandLine(sizeof argv / sizeof argv[0], argv, options, error, MapForTest)) << error;
  EXPECT_TRUE(options.Remote);
  EXPECT_EQ(10u, options.HoldDelay);
  EXPECT_EQ(60000u, options.HoldRepeat);
  EXPECT_EQ("mapped:/tmp/session.script", options.Record);
  EXPECT_TRUE(options.Force);
  EXPECT_TRUE(options.Events.empty());

  // Without the two, a held button repeats as a host does it.
  const char* plain[] = {"remote-host", "--remote"};
  HostOptions defaults;
  ASSERT_TRUE(ParseHostCommandLine(2, plain, defaults, error)) << error;
  EXPECT_EQ(500u, defaults.HoldDelay);
  EXPECT_EQ(250u, defaults.HoldRepeat);
  EXPECT_EQ("", defaults.Record);
  EXPECT_FALSE(defaults.Force);
  EXPECT_FALSE(defaults.Explain);
}

TEST(HostCommandLine, OnlyOptionValuesAreMappedAndTheScriptIsLoadedFromItsMappedPath) {
  ScriptFile script("press B\n");
  // Has to be set before the parse, which maps "@script" and reads the file in the same call.
  MappedScriptPath = script.Path();
  // The echo takes "--plugin" as its text: that is no option, so nothing after it is a path.
  const char* argv[] = {"remote-host", "--appdata", "/data", "echo", "--plugin", "--script", "@script"};
  HostOptions options;
  std::string error;
  ASSERT_TRUE(ParseHostCommandLine(sizeof argv / sizeof argv[0], argv, options, error, MapForTest)) << error;
  EXPECT_EQ("mapped:/data", options.AppData);
  EXPECT_EQ("", options.Plugin);
  // The list keeps the mapped path, not the "@script" that was typed. The event for button 43
  // below shows that the file was read from there.
  EXPECT_EQ(std::vector<std::string>{script.Path()}, options.Scripts);
  ASSERT_EQ(2u, options.Events.size());
  EXPECT_EQ(HostEventKind::Press, options.Events[0].Kind);
  EXPECT_EQ(43, options.Events[0].Button);
  EXPECT_EQ(HostEventKind::Echo, options.Events[1].Kind);
  EXPECT_EQ("--plugin", options.Events[1].Text);
}

// Some rows also fix which mistake wins. The script has a bad third line, yet a later --script
// without a value, or --remote beside it, is what gets reported: the arguments are checked before
// a script is read. An empty value counts as a missing one, and a hold time that is missing, out
// of range or not a number gets the same message.
TEST(HostCommandLine, MistakesAreRefusedWithWhatIsWrong) {
  ScriptFile script("press 1\npress 2\nbogus\n");
  const std::string path = script.Path();
  struct Case {
    std::vector<const char*> Arguments;
    std::string Error;
  } const cases[] = {
      {{"--plugin"}, "--plugin needs a value"},
      {{"--appdata", ""}, "--appdata needs a value"},
      {{"--verbose"}, "unknown option \"--verbose\""},
      {{"press"}, "press needs a button"},
      {{"press", "Nope"}, "unknown button \"Nope\""},
      {{"wait", "soon"}, "wait: \"soon\" is not a number"},
      {{"jump"}, "unknown event \"jump\""},
      {{"--script", path.c_str(), "press", "1"}, path + ":3: unknown event \"bogus\""},
      {{"--script", "/no/such/folder/x.script"}, "/no/such/folder/x.script: cannot be read: No such file or directory"},
      {{"--script", path.c_str(), "--script"}, "--script needs a value (FILE)"},
      {{"--remote", "press", "1"}, "--remote opens the virtual remote and runs no events"},
      {{"--remote", "--script", path.c_str()}, "--remote opens the virtual remote and runs no events"},
      {{"--hold-delay", "400"}, "--hold-delay and --hold-repeat are for the virtual remote: add --remote"},
      {{"--record", "x.script"}, "--record is for the virtual remote: add --remote"},
      {{"--remote", "--record"}, "--record needs a value"},
      {{"--remote", "--force"}, "--force is for --record"},
      {{"--force", "press", "1"}, "--force is for --record"},
      {{"--remote", "--hold-delay"}, "--hold-delay needs a number of milliseconds from 10 to 60000"},
      {{"--remote", "--hold-delay", "9"}, "--hold-delay needs a number of milliseconds from 10 to 60000"},
      {{"--remote", "--hold-repeat", "60001"}, "--hold-repeat needs a number of milliseconds from 10 to 60000"},
      {{"--remote", "--hold-repeat", "1s"}, "--hold-repeat needs a number of milliseconds"},
      {{"--remote", "--explain"}, "--explain is for a run of events; the virtual remote has an \"Explain\" check box"},
  };
  for (const Case& c : cases) {
    // The program's name fills the first place, which the parser passes over; without it the row's
    // first argument would be skipped in its stead.
    std::vector<const char*> argv{"remote-host"};
    argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
    HostOptions options;
    std::string error;
    EXPECT_FALSE(ParseHostCommandLine(static_cast<int>(argv.size()), argv.data(), options, error)) << c.Error;
    EXPECT_EQ(0u, error.find(c.Error)) << "expected " << c.Error << ", got " << error;
    // Matters most for the rows with good events before the mistake, such as the script whose
    // first two lines are valid: a caller must not find half a run here.
    EXPECT_TRUE(options.Events.empty()) << c.Error << ": nothing is to run";
  }
}

}  // namespace
