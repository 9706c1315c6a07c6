// cfgtool as its users run it: the example it writes, the dump of that
// example, and the dump of files that do not load.
#include <gtest/gtest.h>

#include <cstdio>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/control_set_list.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/read_back.h"
#include "tests/tools/run_cfgtool.h"
#include "tools/cfgtool/cfgtool_command.h"
#include "tools/cfgtool/example_config.h"

namespace {

using Outcome = CfgToolOutcome;

// The arguments start with the command, as in {"dump", path}, without a program name. They are
// plain pointers, so the strings behind them have to live until the call returns.
Outcome RunTool(std::vector<const char*> arguments) { return RunCfgToolWith(std::move(arguments)); }

// Gives each test a folder of its own holding one file, an example freshly written by the command
// itself. Tests that count the folder's entries start from that 1. When a check in SetUp fails,
// the framework does not run the test's body, so the bodies can rely on a good example.
class CfgTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Made());
    example_ = folder_.File("Tobrelfin.cfg");
    const Outcome written = RunTool({"example", example_.c_str()});
    ASSERT_EQ(CfgToolOk, written.Status) << written.Err;
  }

  TempFolder folder_;
  // The path of the example, not its contents. Tests pass pointers into this string to the
  // command, so it stays unchanged after SetUp.
  std::string example_;
};

TEST_F(CfgTool, DumpOfTheExampleShowsEverySetEntrySequenceAndTheProcessMap) {
  const Outcome dump = RunTool({"dump", example_.c_str()});
  EXPECT_EQ(CfgToolOk, dump.Status) << dump.Out;
  // Each piece is looked for by itself, so the order of the pieces is not checked, but the lines
  // within one piece must follow each other exactly. The dump gives values both raw and in words,
  // and the pieces hold the two together: message 32769 is also 0x8001, and flags 0x0D, which is 8
  // + 4 + 1, stand beside "once, from 2nd Held".
  const char* const expected[] = {
      "Version: 3\n",
      "Control sets read: 3\n",
      "Current index: 0\n",
      "Set 0: \"Default\"\n  Timeout: 5000 ms\n  Suppress mode: 2 (when a sequence is partly matched or completes)\n",
      "    Number 1 Pushed: enabled, Use Keyboard: Press Shift+H.\n"
      "        flags 0x01, type 2, virtual key 0x48 (H), modifiers 0x01 (Shift), stroke 0 (Press)\n",
      "    Number 2 Pushed: enabled, Window Message: SendMessage(Window,32769,2,42)\n"
      "        flags 0x01, type 5, target 0 (Window with focus), message 32769 (0x8001), wParam 2, lParam 42\n",
      "    Number 3 Pushed: enabled, Run Program: Execute \"cmd.exe\".\n"
      "        flags 0x01, type 1, program \"cmd.exe\", parameters \"/c echo Started by Tobrelfin at %TIME%> "
      "\"%AppData%\\Tobrelfin-example.txt\"\", directory (absent), show command 0 (Hide)\n",
      // The timing of an entry after its description, as the dialog's rows show it.
      "    Number 4 Pushed: enabled, Use Keyboard: Press T. (on release, unless held)\n"
      "        flags 0x03, type 2, virtual key 0x54 (T), modifiers 0x00 (none), stroke 0 (Press)\n",
      "    Number 4 Held: enabled, Window Message: SendMessage(Window,32772,4,0) (once, from 2nd Held)\n"
      "        flags 0x0D, type 5,",
      "    Hand Pushed: enabled, Control Set: Activate control set based on window focus.\n",
      "    OK Pushed: enabled, Use Mouse: Mouse action.\n",
      "    0: A,B,C: enabled, Window Message: SendMessage(Window,32770,3,0)\n",
      "        buttons 42 43 44\n",
      "Set 1: \"Media\"\n  Timeout: 2000 ms\n  Suppress mode: 1 (when a sequence completes)\n",
      "    Number 1 Pushed: enabled, Control Set: Defer action to control set \"Browser\".\n"
      "        flags 0x01, type 4, set index 2 (\"Browser\"), mode 1 (Defer to)\n",
      "    Number 2 Pushed: enabled, No Action: This button event will be do nothing.\n        flags 0x01, type 0\n",
      "    0: FF,FF: enabled, Use Keyboard: Press Next Track.\n",
      "Set 2: \"Browser\"\n  Timeout: 5000 ms\n  Suppress mode: 0 (never)\n",
      "    Down Held: enabled, Use Keyboard: Press Page Down.\n",
      "target 1 (Window that determined last control set activation), message 32771 (0x8003), wParam 0, lParam -1\n",
      "  Sequences: 0\n",
      "Process map: 3 entries\n"
      "  0: \"\\firefox.exe\" selects set 2 \"Browser\"\n"
      "  1: \"\\vlc.exe\" selects set 1 \"Media\"\n"
      "  2: \"remote-host.exe\" selects set 2 \"Browser\"\n",
      "\nSettings: all at their defaults\n"
      "  Switch sets when the program in front changes (follow_foreground): no\n"
      "  When no program matches (when_nothing_matches): use the default set\n"
      "  Show the set's name on the screen when the set changes (note_on_set_change): no\n"
      "  How long the note stays (note_duration_ms): 1500 ms\n",
      "The file loaded completely.\n",
  };
  // A piece that is not found is printed in full. The checks go on after a failure, so one run
  // lists all the differences.
  for (const char* piece : expected) EXPECT_NE(std::string::npos, dump.Out.find(piece)) << "missing:\n" << piece;
  // Entries that are neither enabled nor hold an action are left out.
  EXPECT_EQ(std::string::npos, dump.Out.find("Number 5 "));
  EXPECT_EQ(std::string::npos, dump.Out.find("Error"));
}

TEST_F(CfgTool, FilesThatDoNotLoadSayWhatWentWrongWhereAndShowWhatWasRead) {
  const std::string whole = ReadText(example_);
  // The cases cut the example at fixed places, one of them at byte 1000. A shorter example would
  // leave that case uncut, so this stops the test first.
  ASSERT_GT(whole.size(), 1000u);
  const std::string damaged = folder_.File("damaged.cfg");
  // The example's process map: its count and three entries of a suffix and a set index.
  const std::size_t ProcessMapBytes = 4 + (4 + 12 + 4) + (4 + 8 + 4) + (4 + 15 + 4);
  // The process map takes 4 + 20 + 16 + 23 = 63 bytes at the end of the example. Cutting 163 bytes
  // thus ends the file 100 bytes before the map, inside the last set; cutting 63 ends it exactly
  // behind that set; and cutting 6 leaves the last entry, of 23 bytes, incomplete. A change to the
  // example's process map has to be carried over into this sum.
  struct Case {
    const char* Name;
    // Built with explicit lengths where the bytes are written out, because a string made from a
    // plain literal would end at its first zero byte. The 6 bytes of the cut header are the
    // version, the 4 of the set count, and the first of the current index.
    std::string Bytes;
    std::vector<std::string> Shown;  // in the dump
    // What must not be in the dump, mostly lines that would claim more than was read, such as a
    // process map of 3 entries when the file ends before the third.
    std::vector<std::string> Absent;
    // A beginning, so it can stop where the message goes on with a detail the test does not pin,
    // such as the record number after "its key map, record ".
    const char* Error;  // on standard error, after "cfgtool: FILE: "
  } const cases[] = {
      {"cut inside the last set's key map",
       whole.substr(0, whole.size() - ProcessMapBytes - 100),
       {"Stored set count: 3\n", "Control sets read: 3\n", "Set 0: \"Default\"\n", "Set 2: \"Browser\"\n",
        "The file did not load completely"},
       {"Process map: 3"},
       "the file ends inside control set 2"},
      {"cut inside the second set's key map: the first set is kept whole",
       whole.substr(0, 1000),
       {"Stored set count: 3\n", "Control sets read: 2\n", "Set 0: \"Default\"\n", "Set 1: \"Media\"\n",
        "The file did not load completely"},
       {"Set 2:", "Process map: 3"},
       "the file ends inside control set 1 (its key map, record "},
      {"cut right after the last set",
       whole.substr(0, whole.size() - ProcessMapBytes),
       {"Control sets read: 3\n", "Set 2: \"Browser\"\n", "Process map: not read\n"},
       {"Process map: 3"},
       "the file ends before the process map"},
      {"cut inside the last process-map entry: the whole entries are shown",
       whole.substr(0, whole.size() - 6),
       {"Control sets read: 3\n", "Process map: 2 entries\n", "  1: \"\\vlc.exe\" selects set 1 \"Media\"\n",
        "The file did not load completely"},
       {"remote-host.exe", "The file loaded completely"},
       "the file ends inside the process map, entry 2 of 3"},
      {"a settings block whose checksum is wrong",
       whole + std::string("TbSt\x07\x00\x00\x00\x01\x00\x01\x00\x00\x00\x01\x00\x00\x00\x00", 19),
       {"Process map: 3 entries\n", "Settings: the block is damaged, so all are at their defaults\n",
        "(follow_foreground): no\n", "The file did not load completely"},
       {"The file loaded completely"},
       "the settings block is damaged (its checksum is wrong); the settings take their defaults"},
      {"a set count of 0",
       std::string("\x03\x00\x00\x00\x00", 5) + whole.substr(5),
       {"Stored set count: 0\n", "Control sets read: 0\n"},
       {"Set 0:"},
       "the set count is 0, at byte offset 1\n"},
      {"an empty file", "", {"Size: 0 bytes\n"}, {"Version:"}, "the file is empty, at byte offset 0\n"},
      {"only a version byte",
       std::string("\x03", 1),
       {"Size: 1 bytes\n", "Version: 3\n"},
       {"Stored set count:"},
       "the file ends inside its header"},
      {"a header cut inside the current index",
       std::string("\x03\x02\x00\x00\x00\x01", 6),
       {"Size: 6 bytes\n", "Version: 3\n", "Stored set count: 2\n", "Control sets read: 0\n"},
       {"Stored current index:"},
       "the file ends inside its header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The same file is overwritten in each round, so one path serves all the cases and each dump
    // sees that round's bytes alone.
    ASSERT_TRUE(WriteText(damaged, c.Bytes));
    const Outcome dump = RunTool({"dump", damaged.c_str()});
    // A partial read is still a failure in the exit status, although the dump shows what could be
    // read. A script can go by the status without searching the text.
    EXPECT_EQ(CfgToolNotLoaded, dump.Status);
    for (const std::string& piece : c.Shown)
      EXPECT_NE(std::string::npos, dump.Out.find(piece)) << piece << "\n" << dump.Out;
    for (const std::string& piece : c.Absent) EXPECT_EQ(std::string::npos, dump.Out.find(piece)) << piece;
    EXPECT_EQ(std::string::npos, dump.Out.find("cfgtool: ")) << "errors go to standard error only";
    EXPECT_EQ(0u, dump.Err.find("cfgtool: " + damaged + ": " + c.Error)) << dump.Err;
    // Every failure names a byte offset inside the file, on one line.
    const std::size_t at = dump.Err.find(", at byte offset ");
    ASSERT_NE(std::string::npos, at) << dump.Err;
    // The searched text is 17 characters long, so the number starts at + 17, and the conversion
    // stops at the first character that is not a digit. An offset equal to the size is allowed:
    // the empty file has size 0 and reports offset 0.
    EXPECT_LE(std::stoul(dump.Err.substr(at + 17)), c.Bytes.size());
    // The first line break has to be the last character, which makes the message exactly one line.
    // An empty message cannot get this far, where its size minus 1 would wrap around, because the
    // check for the offset has stopped the test.
    EXPECT_EQ(dump.Err.size() - 1, dump.Err.find('\n')) << dump.Err;
  }
}

TEST_F(CfgTool, DumpShowsTheSettingsAndTheRecordsOfANewerBuild) {
  ControlSetList list;
  // The list needs a set before it is saved, since a file with a set count of 0 does not load and
  // the dump would fail for that reason.
  ASSERT_NE(list.AddNamed("Default"), nullptr);
  // Two settings are changed and two are left at their defaults. The dump thus has to list all of
  // them once one differs, and not just those that were changed.
  list.Settings.WhenNothingMatches = NoMatchRule::KeepActive;
  list.Settings.NoteOnSetChange = true;
  // A record with a tag this build does not know. Its first two bytes are the tag, low byte first:
  // 0x7001, shown as 28673. The next four give the length 2, and AB 01 is the content, which the
  // dump repeats as plain bytes.
  const std::uint8_t newer[] = {0x01, 0x70, 2, 0, 0, 0, 0xAB, 0x01};
  ASSERT_TRUE(list.Settings.KeepUnknown(newer, sizeof newer));
  const std::string file = folder_.File("settings.cfg");
  // Saved through the model instead of the command, because the example that cfgtool writes has
  // its settings at their defaults. This way the dump reads a file with a settings block that
  // loads.
  ASSERT_TRUE(list.Save(file.c_str()));
  const Outcome dump = RunTool({"dump", file.c_str()});
  EXPECT_EQ(CfgToolOk, dump.Status) << dump.Err;
  EXPECT_NE(std::string::npos,
            dump.Out.find("\nSettings:\n"
                          "  Switch sets when the program in front changes (follow_foreground): no\n"
                          "  When no program matches (when_nothing_matches): keep the active set\n"
                          "  Show the set's name on the screen when the set changes (note_on_set_change): yes\n"
                          "  How long the note stays (note_duration_ms): 1500 ms\n"
                          "  A record of a newer build, kept as it is: tag 28673, 2 bytes: AB 01\n"))
      << dump.Out;
}

TEST_F(CfgTool, ANewerVersionIsReadAsTheNewestKnownAndSaidSo) {
  std::string bytes = ReadText(example_);
  // The first byte of a configuration is its version. Just that byte goes from 3 to 7 and the rest
  // keeps the layout of version 3, so reading it as version 3 has to succeed completely.
  bytes[0] = 7;
  const std::string newer = folder_.File("newer.cfg");
  ASSERT_TRUE(WriteText(newer, bytes));
  const Outcome dump = RunTool({"dump", newer.c_str()});
  EXPECT_EQ(CfgToolOk, dump.Status) << dump.Err;
  EXPECT_NE(std::string::npos,
            dump.Out.find("Version: 7 (newer than version 3, which this cfgtool knows; read as version 3)\n"))
      << dump.Out;
  // The process map comes after all the sets, so finding its 3 entries shows that the reading went
  // on past the version and through the whole of the sets.
  EXPECT_NE(std::string::npos, dump.Out.find("Process map: 3 entries\n"));
  // The newer version is a remark in the dump and not an error, so standard error stays empty and
  // the status is a success.
  EXPECT_EQ("", dump.Err);
}

TEST_F(CfgTool, ExampleLeavesAnExistingFileAloneUnlessForced) {
  // Whatever has the name counts, even what cannot be read.
  enum Kind { Readable, Unreadable };
  struct Case {
    const char* Name;
    Kind What;
  };
  std::vector<Case> cases = {{"a readable file", Readable}};
#ifndef _WIN32
  // Left out on Windows, where taking away all permissions through std::filesystem makes a file
  // read-only but does not stop it from being read.
  cases.push_back({"an unreadable file", Unreadable});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string mine = folder_.File("mine.cfg");
    // Clears away the file of the round before, so each case starts from a new file with ordinary
    // permissions. In the first round there is nothing to remove, which is not an error.
    std::filesystem::remove(mine);
    ASSERT_TRUE(WriteText(mine, "my own settings"));
    if (c.What == Unreadable) {
      std::filesystem::permissions(mine, std::filesystem::perms::none);
      // With the rights to read anyway (root), this case shows nothing new.
      if (std::FILE* readable = std::fopen(mine.c_str(), "rb")) {
        std::fclose(readable);
        continue;
      }
    }

    // For the unreadable file, a test of existence that tries to open it would fail and take the
    // name for free. The refusal has to come all the same.
    const Outcome refused = RunTool({"example", mine.c_str()});
    EXPECT_EQ(CfgToolRefused, refused.Status);
    EXPECT_NE(std::string::npos, refused.Err.find(mine + " exists already")) << refused.Err;
    // Gives the owner the rights back before the contents are compared, as the test could not read
    // the file otherwise. The forced write that follows therefore meets an ordinary file in both
    // cases.
    std::filesystem::permissions(mine, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ("my own settings", ReadText(mine));

    const Outcome forced = RunTool({"example", "--force", mine.c_str()});
    EXPECT_EQ(CfgToolOk, forced.Status) << forced.Err;
    // The fixture's example came from a separate run, so equal bytes also show that the command
    // writes the same example each time, whatever the file's name.
    EXPECT_EQ(ReadText(example_), ReadText(mine));
    // The two entries are the fixture's example and mine.cfg, so a temporary file left by the
    // refused or the forced run would show up as a third.
    EXPECT_EQ(2u, folder_.Entries().size()) << "no temporary file is left";
  }
}

TEST_F(CfgTool, ExampleNeverReplacesAFolder) {
  const std::string folder = folder_.File("settings");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  // --force is about replacing files, so it must not change the answer for a folder. The message
  // is the same in both runs and, unlike the one for an existing file, does not suggest --force.
  for (bool force : {false, true}) {
    SCOPED_TRACE(force ? "with --force" : "without --force");
    const Outcome refused =
        force ? RunTool({"example", "--force", folder.c_str()}) : RunTool({"example", folder.c_str()});
    EXPECT_EQ(CfgToolRefused, refused.Status);
    EXPECT_EQ("cfgtool: " + folder + " is a folder; it was left alone\n", refused.Err);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(2u, folder_.Entries().size()) << "no temporary file is left";
  }
}

#ifndef _WIN32
// Only a regular file is ever replaced, with or without --force; through a
// link to one the file is replaced and the link stays.
TEST_F(CfgTool, ExampleRefusesWhatIsNotARegularFileAndWritesThroughALink) {
  // Opening a FIFO waits until another process opens its other end, and none does here. The
  // command has to find out what the name is without opening it, or this test would hang instead
  // of failing.
  const std::string fifo = folder_.File("pipe.cfg");
  const std::string device = folder_.File("device.cfg");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  // A device node of its own, never one in /dev; only root may make one.
  const bool haveDevice = mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  // One link leads to the FIFO and one to a name that does not exist. The second matters because a
  // plain test of existence follows the link and reports that nothing is there, which would make
  // the name look free.
  std::filesystem::create_symlink(fifo, folder_.File("to-pipe.cfg"));
  std::filesystem::create_symlink(folder_.File("nowhere.cfg"), folder_.File("to-nothing.cfg"));
  struct Case {
    const char* Name;
    const char* Kind;
  };
  // Kind is the wording inside the message, so a link is described together with what it leads to.
  // The device is added when it could be made, and the other cases run for any user.
  std::vector<Case> cases = {{"pipe.cfg", "a FIFO"},
                             {"to-pipe.cfg", "a symbolic link to a FIFO"},
                             {"to-nothing.cfg", "a symbolic link to nothing"}};
  if (haveDevice) cases.push_back({"device.cfg", "a device"});
  // Counted after the FIFO, the links and the possible device are made, so the number fits whether
  // or not there is a device.
  const std::size_t entries = folder_.Entries().size();
  for (const Case& c : cases) {
    for (bool force : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (force ? " with --force" : ""));
      const std::string path = folder_.File(c.Name);
      const Outcome refused =
          force ? RunTool({"example", "--force", path.c_str()}) : RunTool({"example", path.c_str()});
      EXPECT_EQ(CfgToolRefused, refused.Status);
      EXPECT_EQ("cfgtool: " + path + " is " + c.Kind + ", not a regular file; it was left alone\n", refused.Err);
      EXPECT_EQ(entries, folder_.Entries().size()) << "nothing was added or replaced";
    }
  }
  // The count of entries would not notice a FIFO replaced by a regular file of the same name, so
  // its type is checked as well.
  EXPECT_EQ(std::filesystem::file_type::fifo, std::filesystem::status(fifo).type());
  if (haveDevice) {
    EXPECT_EQ(std::filesystem::file_type::character, std::filesystem::status(device).type());
  }

  // A link to a file in another folder: the file there is written.
  const std::string elsewhere = folder_.File("elsewhere");
  // The real file lies in a folder of its own, so that its entries can be counted apart from the
  // links and the FIFO above.
  ASSERT_TRUE(std::filesystem::create_directory(elsewhere));
  const std::string real = elsewhere + "/real.cfg";
  ASSERT_TRUE(WriteText(real, "old settings"));
  const std::string link = folder_.File("link.cfg");
  std::filesystem::create_symlink(real, link);
  const Outcome forced = RunTool({"example", "--force", link.c_str()});
  EXPECT_EQ(CfgToolOk, forced.Status) << forced.Err;
  // Replacing the link itself by a new file would leave the old settings in the real file. The
  // link must still be one, must still name the same target, and the new bytes have to be found
  // there.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(real, std::filesystem::read_symlink(link).string());
  EXPECT_EQ(ReadText(example_), ReadText(real));
  // One entry means that no temporary file was left next to the real file. A directory_iterator
  // made without a path is the end marker, so the distance is the number of entries.
  EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(elsewhere), std::filesystem::directory_iterator()));
}
#endif

// "-" is standard output for every writer: the same bytes as the file, and
// no file named "-".
TEST_F(CfgTool, ADashWritesToStandardOutput) {
  // The name is looked up in the current directory, not in the test's folder. A file called "-"
  // that was there before would make the check after each call meaningless.
  ASSERT_FALSE(std::filesystem::exists("-"));
  const std::string text = folder_.File("mine.toml");
  // The expected bytes come from the same commands writing to named files. The export is made
  // first because the import needs its text.
  ASSERT_EQ(CfgToolOk, RunTool({"export", example_.c_str(), text.c_str()}).Status);
  const std::string imported = folder_.File("imported.cfg");
  ASSERT_EQ(CfgToolOk, RunTool({"import", text.c_str(), imported.c_str()}).Status);
  struct Case {
    std::vector<const char*> Call;
    std::string Expected;
  } const cases[] = {
      {{"example", "-"}, ReadText(example_)},
      {{"export", example_.c_str(), "-"}, ReadText(text)},
      {{"import", text.c_str(), "-"}, ReadText(imported)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Call[0]);
    const Outcome outcome = RunTool(c.Call);
    EXPECT_EQ(CfgToolOk, outcome.Status) << outcome.Err;
    EXPECT_EQ(c.Expected, outcome.Out);
    // Standard output carries the file's own bytes here, so remarks have no place in it; standard
    // error has to stay empty as well when all went well.
    EXPECT_EQ("", outcome.Err);
    EXPECT_FALSE(std::filesystem::exists("-"));
  }
}

// What the demo relies on: every action type, every control-set mode, both
// window targets, and references that all name sets of the list.
TEST(ExampleConfiguration, HoldsEveryKindOfAction) {
  // Looks at the configuration in memory, without the command or a file, so it needs no fixture
  // and a failure here points to the example itself.
  ControlSetList list;
  ASSERT_TRUE(BuildExampleConfiguration(list));
  std::set<int> types, modes, targets;
  // Collects what the enabled actions use. Entries that are not enabled are passed over, as an
  // unused one still has a type and could make a kind look covered that no working entry shows.
  auto note = [&](const Action& action) {
    if (!action.IsEnabled()) return;
    types.insert(static_cast<int>(action.Type));
    if (action.Type == ActionType::ControlSetAction) {
      modes.insert(static_cast<int>(action.Set.Mode));
      // The index is checked for every mode, including the one that goes by window focus, so each
      // enabled control set action has to name a set that exists.
      EXPECT_NE(nullptr, list.GetItem(action.Set.SetIndex));
    }
    if (action.Type == ActionType::WindowMessage) targets.insert(static_cast<int>(action.Window.Target));
  };
  // Actions live in two places, the key map and the button sequences of a set, and both are
  // gathered into the same sets. A kind counts as covered wherever it occurs.
  for (std::int32_t i = 0; i < list.Count; ++i) {
    for (const KeyMapEntry& entry : list.Items[i]->Keys.Entries) note(entry.Action);
    for (std::uint32_t s = 0; s < list.Items[i]->Sequences.Count; ++s) note(list.Items[i]->Sequences.Items[s].Action);
  }
  // Whole sets are compared, so a kind that is left out fails and so does an extra one. A new
  // action type used in the example has to be added here.
  EXPECT_EQ((std::set<int>{0, 1, 2, 3, 4, 5}), types);
  EXPECT_EQ((std::set<int>{0, 1, 2}), modes);
  EXPECT_EQ((std::set<int>{0, 1}), targets);
  // The set called "Default" has to be the first, at index 0, which is also the current index that
  // the dump of the example shows.
  EXPECT_EQ(0, list.FindByName("Default"));
  // The process map refers to sets by index too, so changing the order or number of sets in the
  // example can break it without touching an action.
  for (std::int32_t i = 0; i < list.Processes.Count; ++i)
    EXPECT_NE(nullptr, list.GetItem(list.Processes.Items[i].SetIndex));
}

}  // namespace
