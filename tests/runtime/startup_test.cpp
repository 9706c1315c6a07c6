#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/dispatch.h"
#include "runtime/startup.h"
#include "tests/runtime/runtime_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_allocator.h"

namespace {

namespace fs = std::filesystem;

// A null name is listed as an empty string, because a std::string must not be built from a null
// pointer.
std::vector<std::string> Names(const ControlSetList& list) {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < list.Count; ++i) names.push_back(list.GetItem(i)->Name ? list.GetItem(i)->Name : "");
  return names;
}

// Start-up with "AppData" pointing into a fresh temporary folder.
class StartUp : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    ASSERT_TRUE(folder.Made());
    // On Windows the file goes into appdata; elsewhere the backslash is part
    // of its name and it lands beside that folder. Either way it stays inside.
    appData = folder.File("appdata");
    ASSERT_TRUE(fs::create_directory(appData));
    FakeDesktop::Get().Environment["AppData"] = appData;
  }

  std::string ConfigFile() const { return appData + "\\Tobrelfin.cfg"; }

  // Saves a list of the named sets, `current` current and a mapped Pushed
  // entry of button 3 in the last set.
  void SaveSets(const std::vector<const char*>& names, std::int32_t current) {
    // The list is local, so the plug-in learns of these sets through the file alone. The ASSERT
    // macros return from this helper, not from the test that calls it.
    ControlSetList list;
    for (const char* name : names) ASSERT_NE(list.AddNamed(name), nullptr);
    list.SetCurrent(current);
    KeyMapEntry& entry = *list.GetItem(list.Count - 1)->Keys.GetEntry(3, EventPushed);
    MakePost(entry.Action, 0x4242);
    Enable(entry.Action);
    // The process entry points at the last set as well: three names give index 2.
    ASSERT_NE(list.Processes.Add("vlc.exe", list.Count - 1), nullptr);
    ASSERT_TRUE(list.Save(ConfigFile().c_str()));
  }

  // Holds after any start that left at least one set: both references point into LiveSets, and
  // EditSets has equal names and the same index but set objects of its own. DefaultSet is item 0
  // whatever its name. The names are compared with ASSERT so that the loop stays within both
  // lists.
  void ExpectReferencesAndWorkingCopy() {
    EXPECT_EQ(DefaultSet, LiveSets.GetItem(0));
    EXPECT_EQ(ActiveSet, LiveSets.GetItem(LiveSets.Current));
    ASSERT_EQ(Names(EditSets), Names(LiveSets));
    EXPECT_EQ(EditSets.Current, LiveSets.Current);
    for (std::int32_t i = 0; i < LiveSets.Count; ++i) EXPECT_NE(EditSets.GetItem(i), LiveSets.GetItem(i));
  }

  TempFolder folder;
  std::string appData;
};

TEST_F(StartUp, WithoutAFileRunsWithOneDefaultSet) {
  StartPlugin(0x10000000);

  EXPECT_EQ(ModuleInstance, 0x10000000u);
  EXPECT_EQ(FakeDesktop::Get().RegisteredControlClasses, std::vector<std::uint32_t>{0x4009});
  EXPECT_EQ(std::string(ConfigPath), ConfigFile());
  EXPECT_EQ(Names(LiveSets), std::vector<std::string>{"Default"});
  EXPECT_EQ(LiveSets.Current, 0);
  EXPECT_EQ(ActiveSet, DefaultSet);
  ExpectReferencesAndWorkingCopy();
  EXPECT_FALSE(fs::exists(ConfigFile())) << "start-up writes nothing";
}

TEST_F(StartUp, WithAFileRunsWithItsSets) {
  SaveSets({"Default", "Music", "Video"}, 2);
  StartPlugin(1);

  EXPECT_EQ(Names(LiveSets), (std::vector<std::string>{"Default", "Music", "Video"}));
  EXPECT_EQ(LiveSets.Current, 2);
  EXPECT_STREQ(ActiveSet->Name, "Video");
  ExpectReferencesAndWorkingCopy();
  // The saved suffix vlc.exe is found at the end of a full device path and gives the last set's
  // index.
  EXPECT_EQ(LiveSets.Processes.Lookup("\\Device\\HarddiskVolume1\\vlc.exe"), 2);
  // The mapping exists in set 2 alone, so the handled key and its posted message show that keys go
  // to the stored current set.
  EXPECT_EQ(HandleKey(0, 3, EventPushed), 1u);
  ASSERT_EQ(FakeDesktop::Get().PostCalls, 1u);
  EXPECT_EQ(FakeDesktop::Get().Posted[0].Message, 0x4242u);
}

struct FileCase {
  const char* Name;
  std::vector<const char*> Saved;
  std::int32_t SavedCurrent;
  bool CutProcessMap;         // the file ends after its last set
  std::int32_t PatchCurrent;  // written over the stored current index when not -1
  std::vector<std::string> Sets;
  std::int32_t Current;
};

// SaveSets stores no sequences, so this requires the index even on sets whose sequence map is
// empty.
TEST_F(StartUp, IndexesTheSequencesOfEveryLiveSet) {
  SaveSets({"Default", "Music"}, 1);
  StartPlugin(1);
  ASSERT_EQ(LiveSets.Count, 2);
  for (std::int32_t i = 0; i < LiveSets.Count; ++i) EXPECT_TRUE(LiveSets.GetItem(i)->Sequences.IsIndexed()) << i;
}

// DEFAULT counts as Default, so the name comparison ignores letter case. In the third row Default
// is appended behind Music, and current index 0 goes on naming Music. In the last row the file is
// whole, and index 7 of two sets merely becomes 0.
TEST_F(StartUp, ASetNamedDefaultIsAddedOnlyWhenLoadingFailedWithoutOne) {
  const FileCase cases[] = {
      {"whole file without a Default set", {"Music", "Video"}, 1, false, -1, {"Music", "Video"}, 1},
      {"cut after the last set, DEFAULT present", {"DEFAULT", "Music"}, 1, true, -1, {"DEFAULT", "Music"}, 1},
      {"cut after the last set, no Default", {"Music"}, 0, true, -1, {"Music", "Default"}, 0},
      {"stored current index out of range", {"Default", "Music"}, 1, false, 7, {"Default", "Music"}, 0},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetPlugin();
    // Set again after the reset, so that no case relies on what the reset leaves in the
    // environment.
    FakeDesktop::Get().Environment["AppData"] = appData;
    SaveSets(c.Saved, c.SavedCurrent);
    // The process map of SaveSets: its count, then "vlc.exe" as length and
    // characters, then the set index.
    const std::uintmax_t processMapSize = 4 + 4 + 7 + 4;
    // Removes 19 bytes, which leaves the file ending right after its last set.
    if (c.CutProcessMap) fs::resize_file(ConfigFile(), fs::file_size(ConfigFile()) - processMapSize);
    if (c.PatchCurrent != -1) {
      // Opening for input and output keeps the rest of the file, and the stream closes at the end
      // of this block, before start-up reads it.
      std::fstream file(ConfigFile(), std::ios::in | std::ios::out | std::ios::binary);
      // Little-endian with one byte filled in, so a patch value has to lie between 0 and 255: 7 is
      // stored as 07 00 00 00.
      const unsigned char bytes[4] = {static_cast<unsigned char>(c.PatchCurrent), 0, 0, 0};
      file.seekp(5);  // after the version byte and the set count
      file.write(reinterpret_cast<const char*>(bytes), 4);
    }

    StartPlugin(1);
    EXPECT_EQ(Names(LiveSets), c.Sets);
    EXPECT_EQ(LiveSets.Current, c.Current);
    ExpectReferencesAndWorkingCopy();
  }
}

TEST_F(StartUp, TheSettingsLoadWithTheSetsAndADamagedBlockCostsOnlyThem) {
  for (const bool damage : {false, true}) {
    SCOPED_TRACE(damage ? "damaged block" : "whole block");
    ResetPlugin();
    FakeDesktop::Get().Environment["AppData"] = appData;
    ControlSetList list;
    ASSERT_NE(list.AddNamed("Music"), nullptr);  // no "Default": none may be added
    ASSERT_NE(list.AddNamed("Video"), nullptr);
    list.Settings.FollowForeground = true;
    ASSERT_TRUE(list.Save(ConfigFile().c_str()));
    if (damage) {
      std::fstream file(ConfigFile(), std::ios::in | std::ios::out | std::ios::binary);
      file.seekg(-1, std::ios::end);  // the last byte of the checksum, changed
      const char last = static_cast<char>(file.get() ^ 0xFF);
      file.seekp(-1, std::ios::end);
      file.put(last);
    }

    StartPlugin(1);
    EXPECT_EQ(Names(LiveSets), (std::vector<std::string>{"Music", "Video"}));
    EXPECT_EQ(LiveSets.Settings.FollowForeground, !damage);
    EXPECT_EQ(EditSets.Settings.FollowForeground, !damage);
    EXPECT_EQ(ConfigKeptAsidePending, damage) << "a damaged block is kept aside at the first save";
    EXPECT_EQ(ConfigState, damage ? ConfigFileState::SettingsDamaged : ConfigFileState::Read);
    ExpectReferencesAndWorkingCopy();
  }
}

struct KeepCase {
  const char* Name;
  bool Write;          // a file is there at start-up
  // Cutting 4 bytes removes just the set index of the single process entry, which is enough for
  // the file to count as damaged.
  std::uintmax_t Cut;  // bytes cut off its end
  bool EarlierCopy;    // a copy kept by an earlier run is there
  const char* KeptAs;  // the copy the first save makes, or null
};

TEST_F(StartUp, TheFirstSaveKeepsAFileThatDidNotLoadCompletelyBesideIt) {
  const KeepCase cases[] = {
      {"complete file", true, 0, false, nullptr},
      {"no file", false, 0, false, nullptr},
      {"process map cut", true, 4, false, "Tobrelfin.damaged.cfg"},
      {"cut inside the last set", true, 900, false, "Tobrelfin.damaged.cfg"},
      {"earlier copy kept", true, 4, true, "Tobrelfin.damaged-2.cfg"},
  };
  const std::vector<std::uint8_t> earlier{1, 2, 3};
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetPlugin();
    // A fresh folder per case keeps a copy made by one case from changing the number in the next
    // one's copy name.
    TempFolder here;
    ASSERT_TRUE(here.Made());
    const std::string folder = here.File("appdata");
    ASSERT_TRUE(fs::create_directory(folder));
    FakeDesktop::Get().Environment["AppData"] = folder;
    // ConfigFile and SaveSets build on this member, so it has to follow the new folder.
    appData = folder;
    if (c.Write) {
      SaveSets({"Default", "Music", "Video"}, 2);
      fs::resize_file(ConfigFile(), fs::file_size(ConfigFile()) - c.Cut);
    }
    // Read before the save below, which writes a new file in its place.
    const std::vector<std::uint8_t> damaged = ReadBytes(ConfigFile());
    if (c.EarlierCopy) {
      ASSERT_TRUE(WriteBytes(folder + "\\Tobrelfin.damaged.cfg", earlier));
    }
    StartPlugin(1);

    char* kept = nullptr;
    // After a successful save kept is either null or a new[] string with the copy's path, which
    // the caller releases.
    ASSERT_TRUE(SaveLiveSets(ConfigPath, kept));
    if (c.KeptAs == nullptr) {
      EXPECT_EQ(kept, nullptr);
    } else {
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(std::string(kept), folder + "\\" + c.KeptAs);
      EXPECT_EQ(ReadBytes(kept), damaged) << "the copy is the file as it was";
    }
    delete[] kept;
    if (c.EarlierCopy) {
      EXPECT_EQ(ReadBytes(folder + "\\Tobrelfin.damaged.cfg"), earlier);
    }

    // What was read is saved; the next save keeps nothing more.
    ControlSetList saved;
    EXPECT_TRUE(saved.Load(ConfigFile().c_str()));
    const std::size_t files = here.Entries().size();
    // After a case that kept a copy, kept still holds the released pointer here; the save has to
    // overwrite it without reading it.
    ASSERT_TRUE(SaveLiveSets(ConfigPath, kept));
    EXPECT_EQ(kept, nullptr);
    EXPECT_EQ(here.Entries().size(), files);
  }
}

TEST_F(StartUp, NoPathSavesNothing) {
  FakeDesktop::Get().Environment["AppData"] = std::string(400, 'x');
  StartPlugin(1);
  ASSERT_EQ(ConfigPath[0], '\0');
  // Neither null nor a real string, so the null expected below proves that a failing save sets it
  // too.
  char* kept = reinterpret_cast<char*>(1);
  EXPECT_FALSE(SaveLiveSets(ConfigPath, kept));
  EXPECT_EQ(kept, nullptr);
}

TEST_F(StartUp, AnEmptyFileGivesTheDefaultSet) {
  std::ofstream(ConfigFile(), std::ios::binary).close();
  StartPlugin(1);
  EXPECT_EQ(Names(LiveSets), std::vector<std::string>{"Default"});
  ExpectReferencesAndWorkingCopy();
}

// Without the variable the folder part is empty. The expected Default set relies on there being no
// such file where the bare name resolves.
TEST_F(StartUp, AMissingAppDataLeavesTheBareFileName) {
  FakeDesktop::Get().Environment.clear();
  StartPlugin(1);
  EXPECT_STREQ(ConfigPath, "\\Tobrelfin.cfg");
  EXPECT_EQ(Names(LiveSets), std::vector<std::string>{"Default"});
}

// The file name with its backslash has 14 characters, so 246 + 14 = 260 still fits and 247 gives
// 261. With the three-byte unit, 246 characters are 2 + 244 * 3 = 734 bytes and have to fit all
// the same. Two-unit characters start after the two of "C:", so they cannot reach 247 and the next
// size up is 248.
TEST_F(StartUp, AnAppDataTooLongForThePathLeavesItEmpty) {
  // The limit counts characters as the system does (UTF-16 units), not the
  // bytes of their UTF-8 form: 246 leave room for "\\Tobrelfin.cfg".
  struct Case {
    const char* Unit;  // repeated to fill the folder after "C:"
    // Length of the whole folder in UTF-16 units, "C:" included.
    std::size_t Characters;
    bool Fits;
  } const cases[] = {{"a", 246, true},
                     {"a", 247, false},
                     {"a", 260, false},
                     {"a", 261, false},
                     {"a", 1000, false},
                     {"\xE6\x97\xA5", 246, true},
                     {"\xE6\x97\xA5", 247, false},
                     {"\xC3\xBC", 246, true},
                     {"\xC3\xBC", 247, false},
                     {"\xF0\x9D\x84\x9E", 246, true},
                     {"\xF0\x9D\x84\x9E", 248, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Unit) + " x " + std::to_string(c.Characters));
    ResetPlugin();
    // A character beyond the basic plane counts twice.
    const std::size_t units = std::strlen(c.Unit) == 4 ? 2 : 1;
    std::string value = "C:";
    for (std::size_t n = 2; n < c.Characters; n += units) value += c.Unit;
    FakeDesktop::Get().Environment["AppData"] = value;
    // What a path that was cut short would read, if start-up built one.
    std::memset(ConfigPath, 'x', ConfigPathSize);

    StartPlugin(1);
    EXPECT_EQ(std::string(ConfigPath), c.Fits ? value + "\\Tobrelfin.cfg" : "");
    EXPECT_EQ(Names(LiveSets), std::vector<std::string>{"Default"});
    ExpectReferencesAndWorkingCopy();
    if (!c.Fits) {
      EXPECT_FALSE(LiveSets.Save(ConfigPath)) << "saving to no path fails";
    }
  }
}

// Lets one more allocation succeed in each run until a run gets through. If start-up needs 12
// allocations, runs 0 to 11 meet a refusal and run 12 passes with a count of 12. After each run
// the references must be null or point into LiveSets.
TEST_F(StartUp, RunningOutOfMemoryNeverLeavesADanglingReference) {
  FakeDesktop::Get().Environment.clear();
  bool sawNoSet = false;
  for (std::uint64_t n = 0;; ++n) {
    ASSERT_LT(n, 1000u) << "start-up never got through";
    ResetPlugin();
    FakeDesktop::Get().RegisteredControlClasses.reserve(1);  // the fake's own bookkeeping must not fail
    FailingAllocator::FailAfter(n);
    StartPlugin(1);
    // Disarmed before the checks, which allocate memory themselves.
    FailingAllocator::Disarm();
    const bool refused = FailingAllocator::Refused();

    SCOPED_TRACE(n);
    if (!refused) {
      ASSERT_EQ(FailingAllocator::AllocationsSinceArmed(), n) << "a start-up allocation was never refused";
    }
    if (LiveSets.Count == 0) {
      sawNoSet = true;
      EXPECT_EQ(DefaultSet, nullptr);
      EXPECT_EQ(ActiveSet, nullptr);
    } else {
      EXPECT_EQ(DefaultSet, LiveSets.GetItem(0));
      EXPECT_EQ(ActiveSet, LiveSets.GetItem(LiveSets.Current));
    }
    // A working copy made halfway does not pass: it is either empty or has the same names.
    EXPECT_TRUE(EditSets.Count == 0 || Names(EditSets) == Names(LiveSets));
    // Keys may arrive even when no set exists. Nothing is mapped to button 1 in these runs, so
    // each event gives 0.
    for (std::uint32_t event : {0u, 1u, 2u}) EXPECT_EQ(HandleKey(0, 1, event), 0u);
    if (!refused) break;
  }
  EXPECT_TRUE(sawNoSet) << "some run lost the Default set";
}

// Memory that runs out anywhere in start-up, with a file that did not load
// completely: whatever could be read, the first save keeps the file aside.
TEST_F(StartUp, RunningOutOfMemoryNeverLosesADamagedFile) {
  ASSERT_NO_FATAL_FAILURE(SaveSets({"Default", "Music", "Video"}, 2));
  fs::resize_file(ConfigFile(), fs::file_size(ConfigFile()) - 4);
  const std::vector<std::uint8_t> damaged = ReadBytes(ConfigFile());
  for (std::uint64_t n = 0;; ++n) {
    ASSERT_LT(n, 1000u) << "start-up never got through";
    SCOPED_TRACE(n);
    ResetPlugin();
    FakeDesktop::Get().Environment["AppData"] = appData;
    FakeDesktop::Get().RegisteredControlClasses.reserve(1);  // the fake's own bookkeeping must not fail
    FailingAllocator::FailAfter(n);
    StartPlugin(1);
    FailingAllocator::Disarm();
    const bool refused = FailingAllocator::Refused();

    char* kept = nullptr;
    ASSERT_TRUE(SaveLiveSets(ConfigPath, kept));
    ASSERT_NE(kept, nullptr) << "the damaged file was replaced without a copy";
    EXPECT_EQ(ReadBytes(kept), damaged);
    fs::remove(kept);
    delete[] kept;
    ASSERT_TRUE(WriteBytes(ConfigFile(), damaged));
    if (!refused) break;
  }
}

}  // namespace

namespace {
std::string PendingFolder;
// While start-up waits the third time, the file becomes readable.
void FileBecomesReadable() {
  if (FakeDesktop::Get().PauseCount != 3) return;
  std::filesystem::remove(PendingFolder);
  ControlSetList list;
  list.AddNamed("Default");
  list.AddNamed("Music");
  list.Save(PendingFolder.c_str());
}
}  // namespace

// A file that is there but cannot be read (here a folder of that name,
// which opens but does not read; under Windows a file another program
// holds) is tried again briefly, then remembered as not read; the dialog's
// second look reads it once it can, and nothing is kept aside or replaced
// for it meanwhile.
TEST_F(StartUp, AFileThatCannotBeReadIsTriedAgainAndRememberedAsNotRead) {
  ASSERT_TRUE(fs::create_directory(ConfigFile()));
  StartPlugin(1);
  EXPECT_EQ(ConfigState, ConfigFileState::Unread);
  EXPECT_NE(ConfigReadError, 0);
  ASSERT_EQ(FakeDesktop::Get().PauseCount, static_cast<std::uint32_t>(ConfigReadTries - 1));
  for (std::uint32_t i = 0; i < FakeDesktop::Get().PauseCount; ++i)
    EXPECT_EQ(FakeDesktop::Get().Pauses[i], ConfigReadPause);
  EXPECT_EQ(Names(LiveSets), std::vector<std::string>{"Default"});
  EXPECT_FALSE(ConfigKeptAsidePending) << "a file that was never read is not taken for a damaged one";
  ExpectReferencesAndWorkingCopy();

  // Still unreadable: nothing changes.
  EXPECT_EQ(RereadUnreadConfiguration(), ConfigFileState::Unread);
  EXPECT_EQ(Names(LiveSets), std::vector<std::string>{"Default"});

  // Readable now: the user's sets are in use and in the working copy.
  fs::remove(ConfigFile());
  SaveSets({"Default", "Media", "Browser"}, 1);
  EXPECT_EQ(RereadUnreadConfiguration(), ConfigFileState::Read);
  EXPECT_EQ(Names(LiveSets), (std::vector<std::string>{"Default", "Media", "Browser"}));
  EXPECT_EQ(LiveSets.Current, 1);
  ExpectReferencesAndWorkingCopy();
  EXPECT_EQ(RereadUnreadConfiguration(), ConfigFileState::Read) << "read once only";
}

TEST_F(StartUp, AFileThatBecomesReadableWhileStartUpWaitsIsRead) {
  ASSERT_TRUE(fs::create_directory(ConfigFile()));
  PendingFolder = ConfigFile();
  FakeDesktop::Get().OnPause = FileBecomesReadable;
  StartPlugin(1);
  FakeDesktop::Get().OnPause = nullptr;
  EXPECT_EQ(ConfigState, ConfigFileState::Read);
  EXPECT_EQ(FakeDesktop::Get().PauseCount, 3u);
  EXPECT_EQ(Names(LiveSets), (std::vector<std::string>{"Default", "Music"}));
  ExpectReferencesAndWorkingCopy();
}
