// The configuration as text: what export writes, that import gives the same
// file back, the raw forms of what names cannot hold, and the place and
// reason of every mistake import refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "storage/config_load.h"
#include "storage/config_save.h"
#include "storage/config_stream.h"
#include "tests/support/action_builders.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/read_back.h"
#include "tests/tools/run_cfgtool.h"
#include "tools/cfgtool/cfgtool_command.h"
#include "tools/cfgtool/config_text_export.h"
#include "tools/cfgtool/config_text_import.h"

namespace {

// A file that cannot be opened gives the text "<missing>", so a comparison with expected content
// fails with a readable difference. Binary mode keeps line ends as they are on disk, which the
// byte-for-byte comparisons below need on Windows.
std::string ReadFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  return file != nullptr ? ReadBack(file) : std::string("<missing>");
}

// Tells presence by opening for reading, so a file that is there but cannot be opened counts as
// absent.
bool Exists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file != nullptr) std::fclose(file);
  return file != nullptr;
}

// Gives the configuration's bytes in memory, for WriteText to put in a file or for a test to cut
// short first. A failed serialization is marked with EXPECT_TRUE because GoogleTest's ASSERT
// macros need a function returning void; the test then goes on with whatever was written.
std::string Serialized(const ControlSetList& list) {
  ConfigWriter out;
  EXPECT_TRUE(SerializeConfiguration(list, out));
  // The size is passed along because the bytes hold zeros, at which a string built from the
  // pointer alone would end.
  return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

// The heading and the first set's opening of the example's export.
const char ExpectedExampleStart[] =
    "# Tobrelfin configuration as text, written by cfgtool export.\n"
    "# Turn it back into a configuration file with: cfgtool import TEXT FILE\n"
    "# Every key is described in the cfgtool section of Tobrelfin's README.\n"
    "\n"
    "current = \"Default\"\n"
    "\n"
    "# Control set 0\n"
    "[[set]]\n"
    "name = \"Default\"\n"
    "timeout = 5000\n"
    "suppress = \"When part of a sequence is matched\"\n"
    "\n"
    "# Number 1, Pushed: Press Shift+H.\n"
    "[[set.key]]\n"
    "button = \"1\"\n"
    "event = \"Pushed\"\n"
    "enabled = true\n"
    "action = \"Use Keyboard\"\n"
    "key = \"H\"\n"
    "modifiers = [\"Shift\"]\n"
    "stroke = \"Press\"\n"
    "\n"
    "# Number 2, Pushed: SendMessage(Window,32769,2,42)\n"
    "[[set.key]]\n"
    "button = \"2\"\n"
    "event = \"Pushed\"\n"
    "enabled = true\n"
    "action = \"Window Message\"\n"
    "target = \"Window with focus\"\n"
    "message = 32769\n"
    "wparam = 2\n"
    "lparam = 42\n"
    "\n"
    "# Number 3, Pushed: Execute \"cmd.exe\".\n"
    "[[set.key]]\n"
    "button = \"3\"\n"
    "event = \"Pushed\"\n"
    "enabled = true\n"
    "action = \"Run Program\"\n"
    "program = \"cmd.exe\"\n"
    "parameters = '/c echo Started by Tobrelfin at %TIME%> \"%AppData%\\Tobrelfin-example.txt\"'\n"
    "show = \"Hide\"\n"
    "\n"
    "# Number 4, Pushed: Press T. (on release, unless held)\n"
    "[[set.key]]\n"
    "button = \"4\"\n"
    "event = \"Pushed\"\n"
    "enabled = true\n"
    "run = \"on release unless held\"\n"
    "action = \"Use Keyboard\"\n"
    "key = \"T\"\n"
    "stroke = \"Press\"\n"
    "\n"
    "# Number 4, Held: SendMessage(Window,32772,4,0) (once, from 2nd Held)\n"
    "[[set.key]]\n"
    "button = \"4\"\n"
    "event = \"Held\"\n"
    "enabled = true\n"
    "once = true\n"
    "from_held = 2\n"
    "action = \"Window Message\"\n"
    "target = \"Window with focus\"\n"
    "message = 32772\n"
    "wparam = 4\n"
    "lparam = 0\n"
    "\n"
    "# Hand, Pushed: Activate control set based on window focus.\n"
    "[[set.key]]\n"
    "button = \"Hand\"\n"
    "event = \"Pushed\"\n"
    "enabled = true\n"
    "action = \"Control Set\"\n"
    "mode = \"Activate based on focus\"\n";

// Pieces further on: a sequence, a defer, a held entry and the process map.
const char* const ExpectedExamplePieces[] = {
    "# Sequence 0: SendMessage(Window,32770,3,0)\n[[set.sequence]]\nbuttons = \"A, B, C\"\nenabled = true\n"
    "action = \"Window Message\"\n",
    "# Control set 1\n[[set]]\nname = \"Media\"\ntimeout = 2000\nsuppress = \"When a sequence is completed\"\n",
    "action = \"Control Set\"\nmode = \"Defer to\"\nset = \"Browser\"\n",
    "# Down, Held: Press Page Down.\n[[set.key]]\nbutton = \"Down\"\nevent = \"Held\"\n",
    "\n[[process]]\nsuffix = '\\firefox.exe'\nset = \"Browser\"\n\n[[process]]\nsuffix = '\\vlc.exe'\nset = \"Media\"\n"
    "\n[[process]]\nsuffix = \"remote-host.exe\"\nset = \"Browser\"\n",
};

// Gives each test a folder of its own: GoogleTest makes a new fixture object per test, so fixed
// names such as again.cfg or Tobrelfin.cfg cannot meet those of another test.
class ConfigText : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works with paths in a folder
  // that was not made.
  void SetUp() override { ASSERT_TRUE(folder_.Made()); }
  // Gives only the path and makes no file: the tests of refused imports rely on that when they
  // look for an output that must not exist. Callers keep the string in a variable while they use
  // its c_str().
  std::string Path(const char* name) const { return folder_.File(name); }

  // `import` of `text`, from a file of that name, writes exactly the bytes
  // of the file `binary`.
  void ExpectImportGives(const std::string& text, const char* textName, const std::string& binary) {
    // The ASSERTs below leave this helper only, not the test that called it. Callers therefore
    // wrap the call in ASSERT_NO_FATAL_FAILURE, which ends the test as well.
    const std::string textFile = Path(textName);
    const std::string again = Path("again.cfg");
    ASSERT_TRUE(WriteText(textFile, text));
    // "--force" is needed because a test may come here more than once: the timing test imports two
    // texts in a row, and the second finds again.cfg already there.
    const CfgToolOutcome imported = RunCfgToolWith({"import", textFile.c_str(), again.c_str(), "--force"});
    ASSERT_EQ(CfgToolOk, imported.Status) << imported.Err;
    // Compares whole files, so a value lost on the way through the text shows up here even if no
    // expected piece of text mentions it.
    EXPECT_EQ(ReadFile(binary), ReadFile(again));
  }

  TempFolder folder_;
};

// Runs the round trip on the configuration that cfgtool itself makes: example writes the binary,
// export turns it into text, and import must give the same bytes back. The text is checked in
// parts, its start exactly and some later pieces by search.
TEST_F(ConfigText, TheExampleExportsAsExpectedAndImportsToTheSameBytes) {
  const std::string binary = Path("Tobrelfin.cfg");
  ASSERT_EQ(CfgToolOk, RunCfgToolWith({"example", binary.c_str()}).Status);
  // Without an output name the text goes to the standard output, which the outcome holds in Out;
  // messages go to Err and must be empty here.
  const CfgToolOutcome exported = RunCfgToolWith({"export", binary.c_str()});
  ASSERT_EQ(CfgToolOk, exported.Status) << exported.Err;
  EXPECT_EQ("", exported.Err);
  // ExpectedExampleStart is an array, so sizeof counts its terminating zero; the - 1 takes that
  // off, and exactly as many characters of the export are compared as the literal has.
  EXPECT_EQ(ExpectedExampleStart, exported.Out.substr(0, sizeof ExpectedExampleStart - 1));
  // The pieces may stand anywhere in the text, so their order is not checked; the piece itself is
  // printed when it is not found.
  for (const char* piece : ExpectedExamplePieces) EXPECT_NE(std::string::npos, exported.Out.find(piece)) << piece;
  // Entries that do nothing and are disabled are left out: 10 + 7 + 9 in use.
  std::size_t entries = 0;
  // The ++at steps past the start of the match just found; without it find would return the same
  // place again and the loop would never end.
  for (std::size_t at = 0; (at = exported.Out.find("[[set.key]]", at)) != std::string::npos; ++at) ++entries;
  EXPECT_EQ(26u, entries);

  ASSERT_NO_FATAL_FAILURE(ExpectImportGives(exported.Out, "example.toml", binary));

  // The same through a file named on the command line.
  const std::string named = Path("named.toml");
  ASSERT_EQ(CfgToolOk, RunCfgToolWith({"export", binary.c_str(), named.c_str()}).Status);
  // ReadFile does no line-end translation, so the named file must match the captured output down
  // to its line ends.
  EXPECT_EQ(exported.Out, ReadFile(named));
}

// Everything the file can hold that a name cannot: each value must come back.
void MakeOddList(ControlSetList& list) {
  // The sets end up at these indices, which the set actions and the process map below refer to: 0
  // "Default", 1 "Twin", 2 "Other", 3 "TWIN", 4 without a name, 5 the name that is not UTF-8.
  // Names match in any letter case, so 1 and 3 share one, while "Other" is the name that singles
  // out its set.
  list.AddNamed("Default");
  ControlSet* twin = list.AddNamed("Twin");
  list.AddNamed("Other");
  // A second "TWIN" and a set without a name, which only the file can make.
  ControlSet* duplicate = ControlSet::CreateEmpty();
  duplicate->Rename("TWIN");
  ControlSet* nameless = ControlSet::CreateEmpty();
  ControlSet* bytes = ControlSet::CreateEmpty();
  // The s after \xFC is no hex digit, so the escape ends there. The ten bytes are 4D FC 73 69 6B
  // 20 22 5C 09 01, the same as in the hex form the test expects.
  bytes->Rename("M\xFCsik \"\\\t\x01");  // not UTF-8, with characters to escape
  // Room for six sets, the three added by name and the three made here, must be there before the
  // lines below store into Items directly.
  list.Reserve(6, true);
  // Storing straight into Items and raising Count goes around AddNamed, and the order of these
  // three lines settles the indices 3, 4 and 5.
  list.Items[list.Count++] = duplicate;
  list.Items[list.Count++] = nameless;
  list.Items[list.Count++] = bytes;
  twin->Rename("Twin");

  ControlSet& first = *list.Items[0];
  // GetEntry takes the button and then the event: 0 is Released, 1 Pushed and 2 Held.
  Action& flags = first.Keys.GetEntry(0, 0)->Action;  // disabled, flags beyond Enabled only
  // Bit 0 is clear, so the entry exports as enabled = false with extra_flags = 0x80. It does
  // nothing and is disabled, yet it must not be left out of the text, or the flag would be lost.
  flags.Flags = 0x80;
  Action& program = first.Keys.GetEntry(1, 1)->Action;
  program.Reset(ActionType::RunProgram);
  // All eight bits on a Pushed entry: 0x01 becomes enabled, 0x02 becomes run, and the remaining
  // 0xFC stays in extra_flags.
  program.Flags = 0xFF;
  program.Run.Program = Owned("C:\\It's \"here\"\\x.exe");
  program.Run.Directory = Owned("Ünïcode ✓");
  // A negative value has no name among the show words, so it is expected as the plain number -3.
  program.Run.ShowCommand = -3;
  Action& keys = first.Keys.GetEntry(2, 2)->Action;
  keys.Reset(ActionType::UseKeyboard);
  keys.Keys.VirtualKey = 0x0C;  // "Clear", a name two keys share
  // Expected as the number 0x47 and not as a list of names, since a list could not give back a bit
  // that has no name.
  keys.Keys.Modifiers = 0x47;
  keys.Keys.Stroke = static_cast<KeyStroke>(7);
  Action& unnamedKey = first.Keys.GetEntry(3, 0)->Action;
  // Reset leaves the stroke at its default, so this entry exports a raw key number beside a stroke
  // that still has its name, "Press".
  unnamedKey.Reset(ActionType::UseKeyboard);
  unnamedKey.Flags = ActionEnabled;
  unnamedKey.Keys.VirtualKey = 0xFF;
  Action& mouse = first.Keys.GetEntry(4, 1)->Action;
  mouse.Reset(ActionType::UseMouse);
  // Gives 65535, 65534, 65533, 65532 and 65531: the top of the 16-bit range, and five different
  // values, so that a swapped position would show.
  for (int i = 0; i < 5; ++i) mouse.Mouse.MouseData[i] = static_cast<std::uint16_t>(65535 - i);
  // These five actions cover the ways a set can be referred to. 77 and -5 are outside the list and
  // come out as numbers marked "names no set"; 1 and 4 exist but have a shared name or none, so
  // they come out "by index"; 2 is written by its name, "Other".
  MakeSetAction(first.Keys.GetEntry(5, 1)->Action, 77, ControlSetMode::Activate);        // names no set
  MakeSetAction(first.Keys.GetEntry(6, 1)->Action, 1, ControlSetMode::DeferTo);          // a shared name
  MakeSetAction(first.Keys.GetEntry(7, 1)->Action, 4, static_cast<ControlSetMode>(9));   // no name, odd mode
  MakeSetAction(first.Keys.GetEntry(8, 1)->Action, 2, ControlSetMode::ActivateByFocus);  // kept
  MakeSetAction(first.Keys.GetEntry(9, 1)->Action, -5, ControlSetMode::ActivateByFocus);
  Action& message = first.Keys.GetEntry(10, 0)->Action;
  message.Reset(ActionType::WindowMessage);
  message.Window.Target = static_cast<WindowTarget>(200);
  // The window fields take the ends of their 32-bit ranges: message and wparam are unsigned and
  // reach 4294967295, lparam is signed and goes down to -2147483648.
  message.Window.Message = 0xFFFFFFFF;
  message.Window.WParam = 0xFFFFFFFF;
  message.Window.LParam = INT32_MIN;
  // Button 59, "Guide", is the highest the text accepts. Its type 9 has no name and is expected as
  // action = 9; the flags are untouched, hence enabled = false.
  first.Keys.GetEntry(59, 2)->Action.Type = static_cast<ActionType>(9);

  // The largest timeout the text accepts, 4294967295, which a signed 32-bit number could not hold.
  first.Sequences.Timeout = 0xFFFFFFFF;
  first.Sequences.Suppress = static_cast<SuppressMode>(200);
  first.Sequences.Append();  // no buttons
  // Each sequence is filled in before the next Append, so no pointer into the list is used after
  // the list has grown again.
  Sequence* raw = first.Sequences.Append();
  // 42 is the button "A", but 99 and 255 have no name. One such code makes the whole list come out
  // as numbers, [42, 99, 255], and not as a mix of names and numbers.
  const ButtonCode codes[] = {42, 99, 255};
  raw->SetButtons(codes, 3);
  // The same bit that is named "run" on a Pushed key-map entry has no name on a sequence, so it is
  // expected back as extra_flags = 0x02 with enabled = false.
  raw->Action.Flags = 0x02;
  Sequence* named = first.Sequences.Append();
  // Each of these codes has a name, so the sequence comes out as the text "0, Guide, Chan+", which
  // keeps the order of the codes and does not sort them.
  const ButtonCode all[] = {0, 59, 23};
  named->SetButtons(all, 3);

  list.Processes.Add("", 0);  // comes back from the file without its suffix
  list.Processes.Add("\xFF\xFE", 2);
  list.Processes.Add("a.exe", 99);
  list.Processes.Add("b.exe", 1);  // a shared name
  // Item 1 is the suffix \xFF\xFE added with set 2 above; it now refers to -1, a value that names
  // no set and must survive as a signed number.
  list.Processes.Items[1].SetIndex = -1;
  list.Current = 9;  // stored as is; the reader makes it 0
}

// Two checks complete each other here: the forms show how each odd value looks in the text, and
// the import at the end shows that the text carries enough to rebuild the file's bytes.
TEST_F(ConfigText, ValuesWithoutANameSurviveTheRoundTripInARawForm) {
  ControlSetList odd;
  MakeOddList(odd);
  const std::string binary = Path("odd.cfg");
  ASSERT_TRUE(WriteText(binary, Serialized(odd)));
  const CfgToolOutcome exported = RunCfgToolWith({"export", binary.c_str()});
  ASSERT_EQ(CfgToolOk, exported.Status) << exported.Err;
  const std::string& text = exported.Out;

  // The forms that depend on the encoding of names and paths are left out on Windows, but the
  // round trip at the end of the test still covers those values there.
  const char* const forms[] = {
      "current = 9  # names no set\n",
      "name = \"TWIN\"\n",
      "# Control set 4\n[[set]]\ntimeout = 5000\n",  // absent name: no name key
#ifndef _WIN32  // on Windows the system code page decides (text_encoding_win32_test.cpp)
      "name = { hex = \"4D FC 73 69 6B 20 22 5C 09 01\" }\n",
      "directory = \"Ünïcode ✓\"\nshow = -3\n",
      "\n[[process]]\nsuffix = { hex = \"FF FE\" }\nset = -1  # names no set\n",
#endif
      "button = \"0\"\nevent = \"Released\"\nenabled = false\nextra_flags = 0x80\naction = \"No Action\"\n",
      // The apostrophe rules out a literal string: a basic one with escapes.
      // Of a Pushed entry's bits, "run" names bit 1; extra_flags keeps the rest.
      "enabled = true\nextra_flags = 0xFC\nrun = \"on release unless held\"\naction = \"Run Program\"\n"
      "program = \"C:\\\\It's \\\"here\\\"\\\\x.exe\"\n",
      "show = -3\n",
      "key = 0x0C\nmodifiers = 0x47\nstroke = 7\n",
      "key = 0xFF\nstroke = \"Press\"\n",
      "mouse = [65535, 65534, 65533, 65532, 65531]\n",
      "mode = \"Activate\"\nset = 77  # names no set\n",
      "mode = \"Defer to\"\nset = 1  # by index: its name does not single it out\n",
      "mode = 9\nset = 4  # by index",
      "mode = \"Activate based on focus\"\nset = \"Other\"\n",
      "mode = \"Activate based on focus\"\nset = -5  # names no set\n",
      "target = 200\nmessage = 4294967295\nwparam = 4294967295\nlparam = -2147483648\n",
      "button = \"Guide\"\nevent = \"Held\"\nenabled = false\naction = 9\n",
      "timeout = 4294967295\nsuppress = 200\n",
      "buttons = \"\"\n",
      "buttons = [42, 99, 255]\nenabled = false\nextra_flags = 0x02\n",
      "buttons = \"0, Guide, Chan+\"\n",
      "\n[[process]]\nset = \"Default\"\n",
      "set = -1  # names no set\n",
      "suffix = \"a.exe\"\nset = 99  # names no set\n",
      "suffix = \"b.exe\"\nset = 1  # by index",
  };
  // Each form is looked for on its own anywhere in the text. Most hold several lines in a row,
  // which ties a raw value to the entry it belongs to and also fixes the order of the keys.
  for (const char* form : forms) EXPECT_NE(std::string::npos, text.find(form)) << form;

  ASSERT_NO_FATAL_FAILURE(ExpectImportGives(text, "odd.toml", binary));
}

// The settings after the process map: none in the text of a file at its
// defaults, and every one, with the records of a newer build, both ways.
TEST_F(ConfigText, SettingsAndANewerBuildsRecordsSurviveTheRoundTrip) {
  // One list is written twice: first with its settings untouched, then with three settings changed
  // and two unknown records added.
  ControlSetList list;
  ASSERT_NE(list.AddNamed("Default"), nullptr);
  const std::string plain = Path("plain.cfg");
  ASSERT_TRUE(WriteText(plain, Serialized(list)));
  const CfgToolOutcome plainText = RunCfgToolWith({"export", plain.c_str()});
  ASSERT_EQ(CfgToolOk, plainText.Status) << plainText.Err;
  EXPECT_EQ(std::string::npos, plainText.Out.find("[settings]"));

  list.Settings.FollowForeground = true;
  list.Settings.WhenNothingMatches = NoMatchRule::KeepActive;
  // 10000 is the upper end of the range import accepts, 500 to 10000.
  list.Settings.NoteDurationMs = 10000;
  // Two records one after the other, each a two-byte tag, a four-byte length and the data, lowest
  // byte first. 01 70 is tag 0x7001 = 28673 with length 3 and the data AB 00 7F; 09 00 is tag 9
  // with length 0 and no data. The zero inside the first data shows that it is kept by length and
  // not as a string.
  const std::uint8_t newer[] = {0x01, 0x70, 3, 0, 0, 0, 0xAB, 0x00, 0x7F, 0x09, 0x00, 0, 0, 0, 0};
  ASSERT_TRUE(list.Settings.KeepUnknown(newer, sizeof newer));
  const std::string binary = Path("settings.cfg");
  ASSERT_TRUE(WriteText(binary, Serialized(list)));
  const CfgToolOutcome exported = RunCfgToolWith({"export", binary.c_str()});
  ASSERT_EQ(CfgToolOk, exported.Status) << exported.Err;
  const std::string& text = exported.Out;
  const std::size_t settings = text.find("\n[settings]\n");
  ASSERT_NE(std::string::npos, settings) << text;
  // The comparison runs from the [settings] heading to the end of the text, so nothing may follow
  // the records. It also shows that a setting still at its default, note_on_set_change, is written
  // as soon as the table is there at all.
  EXPECT_EQ(0u,
            text.compare(settings, std::string::npos,
                         "\n[settings]\n"
                         "follow_foreground = true  # switch sets when the program in front changes\n"
                         "when_nothing_matches = \"keep\"  # \"default\": the default set, \"keep\": the active set "
                         "stays\n"
                         "note_on_set_change = false  # show the set's name on the screen when the set changes\n"
                         "note_duration_ms = 10000  # how long the note stays, 500 to 10000 ms\n"
                         "\n[[settings.record]]  # of a newer build, kept as it is\ntag = 28673\nhex = \"AB 00 7F\"\n"
                         "\n[[settings.record]]  # of a newer build, kept as it is\ntag = 9\nhex = \"\"\n"))
      << text.substr(settings);

  ASSERT_NO_FATAL_FAILURE(ExpectImportGives(text, "settings.toml", binary));

  // An empty table, and one of words in other letter cases.
  for (const char* table : {"[settings]\n", "[settings]\nwhen_nothing_matches = \"KEEP\"\n"}) {
    // The [[set]] in front is needed, since a text without any control set is refused.
    const std::string hand = std::string("[[set]]\nname = \"Default\"\n") + table;
    ControlSetList read;
    TextError error;
    ASSERT_TRUE(ReadConfigurationText(hand.data(), hand.size(), read, error)) << error.Message;
    // "[settings]\n" is 11 characters long, so table[11] is the terminating zero in the first text
    // and the w of when_nothing_matches in the second. KeepActive is thus expected in the second
    // text alone.
    EXPECT_EQ(read.Settings.WhenNothingMatches == NoMatchRule::KeepActive, table[11] != '\0') << table;
    // With the one setting the second text gives put back, AtDefaults shows that reading changed
    // none of the others.
    read.Settings.WhenNothingMatches = NoMatchRule::DefaultSet;
    EXPECT_TRUE(read.Settings.AtDefaults());
  }
}

// What a hand-written text may leave out, and how names are matched.
TEST(ConfigTextImport, ShortTextsTakeTheDefaultsAndNameSetsInAnyLetterCase) {
  // The first set refers to "MEDIA" before the set of that name appears further down, so names of
  // sets have to be looked up after the whole text is known. Buttons, events and actions are given
  // here in other letter cases or as plain numbers, and the sequence has spaces around its names.
  const std::string text =
      "[[set]]\nname = \"Default\"\n"
      "[[set.key]]\nbutton = \"vol+\"\nevent = \"pushed\"\naction = \"run program\"\nprogram = \"notepad.exe\"\n"
      "[[set.key]]\nbutton = 1\nevent = 2\naction = \"Use Keyboard\"\nkey = \"number pad 0\"\n"
      "[[set.key]]\nbutton = \"Hand\"\nevent = \"Pushed\"\nenabled = false\naction = \"Control Set\"\n"
      "mode = \"Activate based on focus\"\n"
      "[[set.sequence]]\nbuttons = \" a , b \"\naction = \"Control Set\"\nmode = \"defer to\"\nset = \"MEDIA\"\n"
      "[[set]]\nname = \"Media\"\n"
      "[[process]]\nsuffix = \"vlc.exe\"\nset = \"media\"\n";
  ControlSetList list;
  TextError error;
  ASSERT_TRUE(ReadConfigurationText(text.data(), text.size(), list, error))
      << error.Line << ":" << error.Column << ": " << error.Message;
  ASSERT_EQ(2, list.Count);
  // The text has no current key, and the first set is then the current one.
  EXPECT_EQ(0, list.Current);
  const ControlSet& set = *list.Items[0];
  EXPECT_EQ(DefaultSequenceTimeout, set.Sequences.Timeout);
  EXPECT_EQ(SuppressMode::OnPartial, set.Sequences.Suppress);

  // Button 25 is "vol+" and event 1 is "pushed", matched without regard to letter case.
  const Action& program = set.Keys.GetEntry(25, 1)->Action;
  EXPECT_EQ(ActionType::RunProgram, program.Type);
  // An entry without an enabled key is enabled. The comparison is with the whole flags value, so
  // no timing bit may be set either.
  EXPECT_EQ(ActionEnabled, program.Flags);
  EXPECT_EQ("notepad.exe", Shown(program.Run.Program));
  // A field left out stays a null pointer and does not become an empty string.
  EXPECT_EQ(nullptr, program.Run.Parameters);
  EXPECT_EQ(1, program.Run.ShowCommand);  // Normal

  // This entry was given by numbers, button = 1 and event = 2, which is Held; its key "number pad
  // 0" is the virtual key 0x60.
  const Action& keys = set.Keys.GetEntry(1, 2)->Action;
  EXPECT_EQ(0x60, keys.Keys.VirtualKey);
  EXPECT_EQ(0, keys.Keys.Modifiers);
  EXPECT_EQ(KeyStroke::Press, keys.Keys.Stroke);

  const Action& focus = set.Keys.GetEntry(10, 1)->Action;
  // enabled = false with no other flag leaves nothing set at all.
  EXPECT_EQ(0, focus.Flags);
  EXPECT_EQ(ControlSetMode::ActivateByFocus, focus.Set.Mode);
  // A set may be left out when the mode goes by focus, and the index is then 0. With the mode
  // "Activate" the same omission is a mistake, as ErrorCases shows.
  EXPECT_EQ(0, focus.Set.SetIndex);

  ASSERT_EQ(1u, set.Sequences.Count);
  const Sequence& sequence = set.Sequences.Items[0];
  ASSERT_EQ(2u, sequence.Length);
  // " a , b " gives 42 and 43: the spaces around the names are dropped and the letters match in
  // lower case.
  EXPECT_EQ(42, sequence.Buttons[0]);
  EXPECT_EQ(43, sequence.Buttons[1]);
  // "MEDIA" in the sequence and "media" in the process map below both lead to set 1, which is
  // named "Media".
  EXPECT_EQ(1, sequence.Action.Set.SetIndex);
  EXPECT_EQ(ControlSetMode::DeferTo, sequence.Action.Set.Mode);

  ASSERT_EQ(1, list.Processes.Count);
  EXPECT_EQ(1, list.Processes.Items[0].SetIndex);
  // Untouched entries stay disabled NoActions.
  EXPECT_EQ(ActionType::NoAction, set.Keys.GetEntry(0, 0)->Action.Type);
  EXPECT_EQ(0, set.Keys.GetEntry(0, 0)->Action.Flags);
}

// A text with one mistake and the place it must be reported at. Line and Column count from 1. The
// pointers are not owned: a Text taken from a std::string is valid only as long as that string
// lives.
struct ErrorCase {
  const char* Text;
  unsigned long Line;
  unsigned long Column;
  const char* Message;  // a part of the message
};

// A set and an entry to put a mistake into.
#define SET "[[set]]\nname = \"Default\"\n"
#define ENTRY "[[set.key]]\nbutton = \"1\"\nevent = \"Pushed\"\n"

// The place depends on the kind of mistake. An unknown or misplaced key is reported where the key
// begins, a bad value where the value begins, and a missing field at the header of its table. For
// example, SET "timeout = -1" gives 3:11, as ten characters stand before the -1, while a key-map
// entry without a button gives 3:1. In a list the place is that of the wrong item: "Win" after
// ["Shift", is at column 23.
const ErrorCase ErrorCases[] = {
    {"current = \n", 1, 11, "a value is missing after \"=\""},
    {"[[set]]\nname = \"a\"\nname = \"b\"\n", 3, 8, "\"name\" is given twice"},
    {"sets = 1\n", 1, 1, "unknown key \"sets\" at the top level"},
    {"current = 0\n", 1, 1, "holds no control set"},
    {"set = 3\n", 1, 7, "set must be a list of tables"},
    {SET "nmae = \"x\"\n", 3, 1, "unknown key \"nmae\" in a control set"},
    {SET "timeout = -1\n", 3, 11, "timeout -1 is out of range (0 to 4294967295)"},
    {SET "timeout = 1.5\n", 3, 11, "timeout must be a whole number"},
    {SET "suppress = \"Sometimes\"\n", 3, 12, "unknown suppress \"Sometimes\"; use \"Never\""},
    {SET "[[set.key]]\nbutton = \"Vol++\"\nevent = \"Pushed\"\naction = \"No Action\"\n", 4, 10,
     "unknown button \"Vol++\""},
    {SET "[[set.key]]\nbutton = 60\nevent = \"Pushed\"\naction = \"No Action\"\n", 4, 10,
     "button 60 is out of range (0 to 59)"},
    {SET "[[set.key]]\nbutton = \"1\"\nevent = \"Pressed\"\naction = \"No Action\"\n", 5, 9,
     "unknown event \"Pressed\"; use \"Released\", \"Pushed\" or \"Held\""},
    {SET "[[set.key]]\nevent = \"Pushed\"\naction = \"No Action\"\n", 3, 1, "a key-map entry needs a button"},
    {SET ENTRY "enabled = true\n", 3, 1, "a key-map entry needs an action"},
    {SET ENTRY "action = \"Use Keys\"\n", 6, 10, "unknown action \"Use Keys\""},
    {SET ENTRY "action = \"Use Keyboard\"\nkey = \"A\"\nmodifers = [\"Shift\"]\n", 8, 1,
     "unknown key \"modifers\" in a key-map entry"},
    {SET ENTRY "action = \"Use Keyboard\"\nkey = \"A\"\nprogram = \"x\"\n", 8, 1,
     "program is not a field of Use Keyboard action"},
    {SET ENTRY "action = \"Use Keyboard\"\n", 3, 1, "a Use Keyboard action needs a key"},
    {SET ENTRY "action = \"Use Keyboard\"\nkey = \"Enterr\"\n", 7, 7, "unknown key \"Enterr\""},
    {SET ENTRY "action = \"Use Keyboard\"\nkey = \"clear\"\n", 7, 7, "stands for the keys 0x0C and 0xFE"},
    {SET ENTRY "action = \"Use Keyboard\"\nkey = 256\n", 7, 7, "key 256 is out of range (0 to 255)"},
    {SET ENTRY "action = \"Use Keyboard\"\nkey = \"A\"\nmodifiers = [\"Shift\", \"Win\"]\n", 8, 23,
     "unknown modifier \"Win\""},
    {SET ENTRY "action = \"Use Keyboard\"\nkey = \"A\"\nstroke = \"Tap\"\n", 8, 10, "unknown stroke \"Tap\""},
    {SET ENTRY "enabled = \"yes\"\naction = \"No Action\"\n", 6, 11, "enabled must be true or false"},
    {SET ENTRY "extra_flags = 3\naction = \"No Action\"\n", 6, 15, "extra_flags holds bit 0"},
    {SET ENTRY "run = \"later\"\naction = \"No Action\"\n", 6, 7,
     "unknown run \"later\"; use \"at the push\" or \"on release unless held\""},
    {SET ENTRY "run = true\naction = \"No Action\"\n", 6, 7, "run must be \"at the push\" or"},
    {SET ENTRY "extra_flags = 0x82\nrun = \"at the push\"\naction = \"No Action\"\n", 7, 7,
     "run gives bits 0x02, which extra_flags holds too"},
    {SET ENTRY "once = true\naction = \"No Action\"\n", 6, 1,
     "once belongs to a Held key-map entry: it says when that entry runs"},
    {SET "[[set.key]]\nbutton = \"1\"\nevent = \"Held\"\nrun = \"at the push\"\naction = \"No Action\"\n", 6, 1,
     "run belongs to a Pushed key-map entry"},
    {SET "[[set.key]]\nbutton = \"1\"\nevent = \"Held\"\nfrom_held = 5\naction = \"No Action\"\n", 6, 13,
     "from_held 5 is out of range (1 to 4)"},
    {SET "[[set.key]]\nbutton = \"1\"\nevent = \"Held\"\nonce = 1\naction = \"No Action\"\n", 6, 8,
     "once must be true or false"},
    {SET "[[set.key]]\nbutton = \"1\"\nevent = \"Held\"\nextra_flags = 0x08\nfrom_held = 2\naction = \"No Action\"\n",
     7, 13, "from_held gives bits 0x18, which extra_flags holds too"},
    {SET "[[set.sequence]]\nbuttons = \"A\"\nfrom_held = 2\naction = \"No Action\"\n", 5, 1,
     "from_held belongs to a Held key-map entry"},
    {SET ENTRY "action = \"Control Set\"\nset = \"Musik\"\n", 7, 7, "no control set is named \"Musik\""},
    {SET ENTRY "action = \"Control Set\"\nmode = \"Activate\"\n", 3, 1, "a Control Set action needs a set"},
    {SET "[[set]]\nname = \"DEFAULT\"\n" ENTRY "action = \"Control Set\"\nset = \"default\"\n", 9, 7,
     "control sets 0 and 1 are both named \"default\"; name the set by its index"},
    {SET ENTRY "action = \"Control Set\"\nset = 2147483648\n", 7, 7, "set 2147483648 is out of range"},
    {SET ENTRY "action = \"Window Message\"\nmessage = 4294967296\n", 7, 11, "message 4294967296 is out of range"},
    {SET ENTRY "action = \"Window Message\"\nmessage = 1\nlparam = -2147483649\n", 8, 10,
     "lparam -2147483649 is out of range"},
    {SET ENTRY "action = \"Run Program\"\nprogram = \"a\\u0000b\"\n", 7, 11, "holds a zero character"},
    {SET ENTRY "action = \"Run Program\"\nprogram = { hex = \"4G\" }\n", 7, 19, "\"G\" is not a hex digit"},
    {SET ENTRY "action = \"Run Program\"\nshow = \"Hidden\"\n", 7, 8, "unknown show \"Hidden\""},
    {SET ENTRY "action = \"Use Mouse\"\nmouse = [1, 2]\n", 7, 9, "mouse must be a list of five numbers"},
    {SET ENTRY "action = \"No Action\"\n" ENTRY "action = \"No Action\"\n", 7, 1,
     "Number 1, Pushed has a second entry in this set (the first is at line 3)"},
    {SET "[[set.sequence]]\nbuttons = \"A,,B\"\naction = \"No Action\"\n", 4, 11, "goes wrong at \",B\""},
    {SET "[[set.sequence]]\nbuttons = [1, 300]\naction = \"No Action\"\n", 4, 15, "a button code 300 is out of range"},
    {SET "[[set.sequence]]\naction = \"No Action\"\n", 3, 1, "a sequence needs its buttons"},
    {SET "[[process]]\nsuffix = \"a.exe\"\n", 3, 1, "a process-map entry needs a set"},
    {SET "[[process]]\nsuffix = \"a.exe\"\nset = \"Default\"\nsets = 1\n", 6, 1,
     "unknown key \"sets\" in a process-map entry"},
    {"current = \"Nothing\"\n" SET, 1, 11, "no control set is named \"Nothing\""},
    {"settings = 1\n" SET, 1, 12, "settings must be a table, begun by [settings]"},
    {SET "[settings]\nfollow = true\n", 4, 1, "unknown key \"follow\" in [settings]"},
    {SET "[settings]\nfollow_foreground = 1\n", 4, 21, "follow_foreground must be true or false"},
    {SET "[settings]\nwhen_nothing_matches = \"nothing\"\n", 4, 24,
     "when_nothing_matches must be \"default\" or \"keep\""},
    {SET "[settings]\nnote_duration_ms = 100\n", 4, 20, "note_duration_ms 100 is out of range (500 to 10000)"},
    {SET "[settings]\n[[settings.record]]\ntag = 2\nhex = \"01\"\n", 5, 7,
     "tag 2 is a setting of this build; give it by its key in [settings]"},
    {SET "[settings]\n[[settings.record]]\ntag = 65536\nhex = \"\"\n", 5, 7, "tag 65536 is out of range"},
    {SET "[settings]\n[[settings.record]]\ntag = 9\n", 4, 1, "a settings record needs its value"},
    {SET "[settings]\n[[settings.record]]\ntag = 9\nhex = \"0\"\n", 6, 7, "hex: hex digits come in pairs"},
};

#undef SET
#undef ENTRY

// When an entry runs has keys of its own, which name the bits they stand
// for; extra_flags keeps the rest. A text of an older cfgtool, which gave
// those bits in extra_flags, imports to the same bytes.
TEST_F(ConfigText, TheTimingOfPushedAndHeldEntriesHasNamedKeys) {
  // Sets the same kinds of bits on a Pushed, a Held and a Released entry and on a sequence, since
  // the text names them only where they have a meaning and leaves them in extra_flags elsewhere.
  ControlSetList list;
  ASSERT_NE(list.AddNamed("Default"), nullptr);
  ControlSet& set = *list.Items[0];
  Action& tap = set.Keys.GetEntry(1, EventPushed)->Action;
  MakeSetAction(tap, 0, ControlSetMode::Activate);
  // 0x43 is 0x01 + 0x02 + 0x40: enabled, run, and 0x40 left for extra_flags. Flags are assigned
  // after MakeSetAction, so the value here is the final one.
  tap.Flags = 0x43;  // enabled, on release unless held, and bit 6
  Action& hold = set.Keys.GetEntry(1, EventHeld)->Action;
  MakeSetAction(hold, 0, ControlSetMode::Activate);
  // 0x17 is 0x01 + 0x02 + 0x04 + 0x10. Bits 3 and 4 hold from_held less one, so 0x10 is 2 and
  // means the 3rd Held; 0x04 is once, and 0x02 goes to extra_flags.
  hold.Flags = 0x17;  // enabled, bit 1 (nothing on a Held entry), once, from the 3rd Held
  Action& plain = set.Keys.GetEntry(1, EventReleased)->Action;
  // 0x1E is 0x02 + 0x04 + 0x18. On a Released entry none of these has a key of its own, so the
  // whole value is expected in extra_flags.
  plain.Flags = 0x1E;  // disabled, every timing bit, none of them meaning anything here
  Sequence* sequence = set.Sequences.Append();
  ASSERT_NE(sequence, nullptr);
  const ButtonCode buttons[] = {1};
  ASSERT_TRUE(sequence->SetButtons(buttons, 1));
  // Bit 0 becomes enabled; the other two, 0x06, stay in extra_flags, because run and once belong
  // to key-map entries.
  sequence->Action.Flags = 0x07;
  const std::string binary = Path("timing.cfg");
  ASSERT_TRUE(WriteText(binary, Serialized(list)));

  const CfgToolOutcome exported = RunCfgToolWith({"export", binary.c_str()});
  ASSERT_EQ(CfgToolOk, exported.Status) << exported.Err;
  const char* const forms[] = {
      "# Number 1, Pushed: Activate control set \"Default\". (on release, unless held)\n[[set.key]]\nbutton = \"1\"\n"
      "event = \"Pushed\"\nenabled = true\nextra_flags = 0x40\nrun = \"on release unless held\"\naction = \"Control "
      "Set\"\n",
      "# Number 1, Held: Activate control set \"Default\". (once, from 3rd Held)\n[[set.key]]\nbutton = \"1\"\n"
      "event = \"Held\"\nenabled = true\nextra_flags = 0x02\nonce = true\nfrom_held = 3\naction = \"Control Set\"\n",
      "event = \"Released\"\nenabled = false\nextra_flags = 0x1E\naction = \"No Action\"\n",
      "buttons = \"1\"\nenabled = true\nextra_flags = 0x06\naction = \"No Action\"\n",
  };
  for (const char* form : forms) EXPECT_NE(std::string::npos, exported.Out.find(form)) << form << exported.Out;

  // Both forms of the text give the file's bytes back.
  std::string older = exported.Out;
  // Each pair turns the named keys into the older form by adding their bits to extra_flags: 0x40 +
  // 0x02 = 0x42 for the Pushed entry, and 0x02 + 0x04 + 0x10 = 0x16 for the Held one. The first
  // pair has its type written out so that the type of the list can be deduced; the second then
  // needs only braces.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{
                                     "extra_flags = 0x40\nrun = \"on release unless held\"\n", "extra_flags = 0x42\n"},
                                 {"extra_flags = 0x02\nonce = true\nfrom_held = 3\n", "extra_flags = 0x16\n"}}) {
    const std::size_t at = older.find(from);
    // Without this check a text that was not found would pass npos to replace, which throws, and
    // the failure would not say which text was missing.
    ASSERT_NE(std::string::npos, at) << from;
    older.replace(at, from.size(), to);
  }
  for (const std::string& text : {exported.Out, older})
    ASSERT_NO_FATAL_FAILURE(ExpectImportGives(text, "timing.toml", binary));

  // By hand: the defaults are left out, and letter case does not matter.
  const std::string text =
      "[[set]]\n[[set.key]]\nbutton = \"2\"\nevent = \"Pushed\"\nrun = \"On Release Unless Held\"\naction = \"No "
      "Action\"\n"
      "[[set.key]]\nbutton = \"3\"\nevent = \"Pushed\"\nrun = \"at the push\"\naction = \"No Action\"\n"
      "[[set.key]]\nbutton = \"2\"\nevent = \"Held\"\nfrom_held = 1\nonce = false\naction = \"No Action\"\n"
      "[[set.key]]\nbutton = \"3\"\nevent = \"Held\"\nfrom_held = 4\naction = \"No Action\"\n";
  // The text above also has a [[set]] without a name, which import accepts, and no enabled keys,
  // so its entries are all enabled.
  ControlSetList read;
  TextError error;
  ASSERT_TRUE(ReadConfigurationText(text.data(), text.size(), read, error)) << error.Line << ": " << error.Message;
  const KeyMap& keys = read.Items[0]->Keys;
  EXPECT_EQ(ActionEnabled | 0x02, keys.GetEntry(2, EventPushed)->Action.Flags);
  // "at the push" is the default put into words: it sets no bit, so the flags equal those of an
  // entry without a run key.
  EXPECT_EQ(ActionEnabled, keys.GetEntry(3, EventPushed)->Action.Flags);
  // from_held = 1 and once = false are defaults as well and leave the timing bits clear.
  EXPECT_EQ(ActionEnabled, keys.GetEntry(2, EventHeld)->Action.Flags);
  // from_held = 4 is stored as 4 - 1 = 3 in bits 3 and 4, which is 0x18, the highest value those
  // two bits can hold.
  EXPECT_EQ(ActionEnabled | 0x18, keys.GetEntry(3, EventHeld)->Action.Flags);
}

// Runs the whole ErrorCases table. The checks are EXPECTs, so one wrong case does not hide the
// results of those after it.
TEST(ConfigTextImport, MistakesAreReportedWithTheirLineColumnAndWhatIsWrong) {
  for (const ErrorCase& c : ErrorCases) {
    // A new list and error for each case, so that nothing left by one refused text can affect the
    // next.
    ControlSetList list;
    TextError error;
    const std::string text = c.Text;
    EXPECT_FALSE(ReadConfigurationText(text.data(), text.size(), list, error)) << text;
    EXPECT_EQ(c.Line, error.Line) << text << error.Message;
    EXPECT_EQ(c.Column, error.Column) << text << error.Message;
    // Only a part of the message has to match, so a case may leave out a long list of allowed
    // words at its end.
    EXPECT_NE(std::string::npos, error.Message.find(c.Message)) << text << "gave: " << error.Message;
  }
}

// Text that is not TOML at all: the place, and what is wrong in words of this
// tool, never the parser's own phrasing or its macro names.
TEST(ConfigTextImport, SyntaxErrorsSayWhatIsWrongInPlainWords) {
  // The lists are closed properly, so their depth is the only thing wrong. "current = " takes 10
  // columns and the first bracket is at column 11, so the 257th, the first one too deep, is at 11
  // + 256 = 267.
  const std::string deep = "current = " + std::string(300, '[') + "1" + std::string(300, ']') + "\n";
  // The table is local because its first case points into deep, which has to outlive the loop
  // below. Columns here are where the parser stops, which is often just after the mistake's
  // beginning: 05000 begins at column 11 but is reported at 16, after its last digit, and \T is
  // reported at the T.
  const ErrorCase cases[] = {
      {deep.c_str(), 1, 267, "lists and tables are nested more than 256 deep"},
      {"[[set]]\nname \"Default\"\n", 2, 6, "a key needs \"=\" and its value after it; found \"\"\""},
      {"[[set]]\nname = \"Default\"\n[[set.key]]\nbutton = \"1\" \"2\"\n", 4, 14,
       "only a comment may follow a value on its line; found \"\"\""},
      {"[[set]]\nname = \"Default\"\n"
       "[[set.key]]\nbutton = \"1\"\nevent = \"Pushed\"\naction = \"Run Program\"\nprogram = \"C:\\Tools\\x.exe\"\n",
       7, 15, "unknown escape \\T in a string; write Windows paths in single quotation marks"},
      {"[[set]]\nname = \"Default\n", 2, 16, "the string does not end on its line"},
      {"[[set]\nname = \"Default\"\n", 1, 7, "a table header ([set] or [[set]]) is not closed with \"]\""},
      {"[[set]]\nname = \"Default\"\n"
       "timeout = [5000,\n",
       3, 18, "the text ends inside a list [ ]; something is not closed"},
      {"[[set]]\nname = \"Default\"\n"
       "timeout = 05000\n",
       3, 16, "a number cannot begin with 0"},
      {"= 1\n", 1, 1, "a line holds a key = value, a table header ([[set]]) or a comment; found \"=\""},
  };
  // Fragments of the parser's own wording. If one of them shows up in a message, an error was
  // passed on without being put into this tool's words.
  const char* const parserWords[] = {"TOML_",      "Error while parsing", "saw '",    "end-of-file",
                                     "prohibited", "value-terminator",    "bare key", "expected"};
  for (const ErrorCase& c : cases) {
    // Adds the text of the case to any failure in this round of the loop, as the checks below
    // print only the message.
    SCOPED_TRACE(c.Text);
    ControlSetList list;
    TextError error;
    EXPECT_FALSE(ReadConfigurationText(c.Text, std::strlen(c.Text), list, error));
    EXPECT_EQ(c.Line, error.Line) << error.Message;
    EXPECT_EQ(c.Column, error.Column) << error.Message;
    EXPECT_NE(std::string::npos, error.Message.find(c.Message)) << error.Message;
    for (const char* words : parserWords) EXPECT_EQ(std::string::npos, error.Message.find(words)) << error.Message;
  }
}

TEST_F(ConfigText, ASyntaxErrorIsToldAsTextLineColumnAndWritesNothing) {
  // Follows a syntax error through the command itself, from the message on the error output to the
  // exit status and the folder. The brackets are never closed here, but the depth limit is reached
  // first, so the message is about nesting and not about an unfinished list.
  const std::string text = Path("deep.toml");
  ASSERT_TRUE(WriteText(text, "current = " + std::string(300, '[') + "\n"));
  const std::string binary = Path("Tobrelfin.cfg");
  const CfgToolOutcome outcome = RunCfgToolWith({"import", text.c_str(), binary.c_str()});
  EXPECT_EQ(CfgToolBadText, outcome.Status);
  // The whole error output is compared, beginning with the path as it was given on the command
  // line, followed by line and column.
  EXPECT_EQ(text +
                ":1:267: lists and tables are nested more than 256 deep; a configuration needs two or three\n"
                "cfgtool: nothing was written\n",
            outcome.Err);
  // The folder may hold nothing but the text, which rules out a temporary file left behind as well
  // as an unfinished output.
  EXPECT_EQ(std::vector<std::string>{"deep.toml"}, folder_.Entries());
}

TEST_F(ConfigText, ImportWritesNothingOnAMistakeAndReplacesAFileOnlyWhenForced) {
  const std::string text = Path("wrong.toml");
  ASSERT_TRUE(WriteText(text, "[[set]]\nname = \"Default\"\n[[set.key]]\nbutton = \"Vol++\"\nevent = 1\naction = 0\n"));
  const std::string binary = Path("Tobrelfin.cfg");
  const CfgToolOutcome wrong = RunCfgToolWith({"import", text.c_str(), binary.c_str()});
  EXPECT_EQ(1, wrong.Status);
  EXPECT_NE(std::string::npos, wrong.Err.find(text + ":4:10: unknown button \"Vol++\"")) << wrong.Err;
  EXPECT_FALSE(Exists(binary));
  // Looks at the whole folder, since the check before it would not notice a leftover under another
  // name.
  EXPECT_EQ(std::vector<std::string>{"wrong.toml"}, folder_.Entries());

  ASSERT_TRUE(WriteText(text, "[[set]]\nname = \"Default\"\n"));
  // "old" is no configuration, which makes it easy to tell below whether the file was left alone
  // or replaced.
  ASSERT_TRUE(WriteText(binary, "old"));
  const CfgToolOutcome refused = RunCfgToolWith({"import", text.c_str(), binary.c_str()});
  EXPECT_EQ(CfgToolRefused, refused.Status);
  EXPECT_NE(std::string::npos, refused.Err.find("exists already")) << refused.Err;
  EXPECT_EQ("old", ReadFile(binary));
  const CfgToolOutcome forced = RunCfgToolWith({"import", text.c_str(), binary.c_str(), "--force"});
  EXPECT_EQ(CfgToolOk, forced.Status) << forced.Err;
  ControlSetList list;
  // Loading the file shows that the forced import replaced the old content with a complete
  // configuration; the exit status alone would not.
  EXPECT_TRUE(LoadConfiguration(list, binary.c_str(), nullptr));
  EXPECT_EQ(1, list.Count);
}

// Covers what export does when its output is there already: it refuses and leaves the file alone,
// replaces it with --force, and refuses even then if the input and the output are the same file.
TEST_F(ConfigText, ExportLeavesAnExistingOutputAloneUnlessForced) {
  const std::string binary = Path("Tobrelfin.cfg");
  ASSERT_EQ(CfgToolOk, RunCfgToolWith({"example", binary.c_str()}).Status);
  const std::string out = Path("out.toml");
  ASSERT_TRUE(WriteText(out, "mine"));
  const CfgToolOutcome refused = RunCfgToolWith({"export", binary.c_str(), out.c_str()});
  EXPECT_EQ(CfgToolRefused, refused.Status);
  EXPECT_NE(std::string::npos, refused.Err.find("exists already")) << refused.Err;
  EXPECT_EQ("mine", ReadFile(out));
  // --force stands before the file names here and after them elsewhere, so its place among the
  // arguments must not matter.
  EXPECT_EQ(CfgToolOk, RunCfgToolWith({"export", "--force", binary.c_str(), out.c_str()}).Status);
  // A find result of 0 means that the text begins with the heading, so nothing of "mine" is left
  // in front of it.
  EXPECT_EQ(0u, ReadFile(out).find("# Tobrelfin configuration"));

  // The text never takes the place of the configuration, nor the other way round.
  EXPECT_EQ(CfgToolRefused, RunCfgToolWith({"export", binary.c_str(), binary.c_str(), "--force"}).Status);
  EXPECT_EQ(CfgToolRefused, RunCfgToolWith({"import", out.c_str(), out.c_str(), "--force"}).Status);
  // After the two refusals both files are checked for their old content: the configuration must
  // still load, and the text must still begin with its heading.
  ControlSetList kept;
  EXPECT_TRUE(LoadConfiguration(kept, binary.c_str(), nullptr));
  EXPECT_EQ(0u, ReadFile(out).find("# Tobrelfin configuration"));

  // Too few names and too many both count as wrong usage. The names in the last call refer to no
  // files, so the count has to be judged before anything is opened.
  EXPECT_EQ(CfgToolUsage, RunCfgToolWith({"export"}).Status);
  EXPECT_EQ(CfgToolUsage, RunCfgToolWith({"import", out.c_str()}).Status);
  EXPECT_EQ(CfgToolUsage, RunCfgToolWith({"export", "a", "b", "c"}).Status);
}

// Damage does not stop the export: what could be read is written, while the exit status and a
// comment in the text both tell that it is incomplete. If no set could be read, there is no text
// at all.
TEST_F(ConfigText, ADamagedFileExportsWhatCouldBeReadMarkedAsSuch) {
  ControlSetList list;
  list.AddNamed("Default");
  list.AddNamed("Second");
  std::string bytes = Serialized(list);
  // Both sets are stored ahead of the process map, so they can still be read in full after the
  // cut.
  bytes.resize(bytes.size() - 4);  // cut inside the process map
  const std::string binary = Path("cut.cfg");
  ASSERT_TRUE(WriteText(binary, bytes));
  const CfgToolOutcome exported = RunCfgToolWith({"export", binary.c_str()});
  EXPECT_EQ(1, exported.Status);
  EXPECT_NE(std::string::npos, exported.Err.find("did not load completely")) << exported.Err;
  EXPECT_NE(std::string::npos, exported.Out.find("\n# The file did not load completely (")) << exported.Out;
  EXPECT_NE(std::string::npos, exported.Out.find("name = \"Second\"\n"));
  // The mark is a comment line in the text, so the exported part can be imported again as it
  // stands, with both of its sets.
  ControlSetList mended;
  TextError error;
  EXPECT_TRUE(ReadConfigurationText(exported.Out.data(), exported.Out.size(), mended, error)) << error.Message;
  EXPECT_EQ(2, mended.Count);

  // The length 5 is given because the literal holds zero bytes; without it the string would end
  // after the first byte. The file is too short to hold a control set.
  ASSERT_TRUE(WriteText(binary, std::string("\x03\x00\x00\x00\x00", 5)));
  const CfgToolOutcome empty = RunCfgToolWith({"export", binary.c_str()});
  EXPECT_EQ(1, empty.Status);
  // With nothing worth exporting, the standard output stays empty, without even the heading, and
  // the reason goes to the error output.
  EXPECT_EQ("", empty.Out);
  EXPECT_NE(std::string::npos, empty.Err.find("nothing was exported")) << empty.Err;
}

}  // namespace
