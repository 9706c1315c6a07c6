// Saving never damages the file it replaces: a failed save leaves the old
// bytes exactly as they were and says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include "model/control_set_list.h"
#include "storage/config_save.h"
#include "storage/config_stream.h"
#include "tests/storage/config_lists.h"
#include "tests/storage/list_summary.h"
#include "tests/storage/temp_folder.h"

namespace {
std::vector<std::uint8_t> Serialized(const ControlSetList& list) {
  ConfigWriter out;
  EXPECT_TRUE(SerializeConfiguration(list, out));
  return std::vector<std::uint8_t>(out.Data(), out.Data() + out.Size());
}

// Enough sets that the file is far larger than any write limit below.
void MakeBigList(ControlSetList& list) {
  for (int i = 0; i < 40; ++i) list.AddNamed(("Set " + std::to_string(i)).c_str());
}

const std::vector<std::uint8_t> OldBytes = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
}  // namespace

TEST(ConfigSave, ReplacesAnExistingFileAndLeavesNothingElse) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.File("Tobrelfin.cfg");
  ASSERT_TRUE(WriteBytes(path, OldBytes));
  ControlSetList list;
  MakeBigList(list);

  ASSERT_TRUE(list.Save(path.c_str()));
  EXPECT_EQ(ReadBytes(path), Serialized(list));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Tobrelfin.cfg"});

  // A second save over the first one, with a smaller list.
  ControlSetList smaller;
  smaller.AddNamed("Default");
  ASSERT_TRUE(smaller.Save(path.c_str()));
  EXPECT_EQ(ReadBytes(path), Serialized(smaller));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Tobrelfin.cfg"});
}

TEST(ConfigSave, FailsCleanlyWhereNoFileCanBeWritten) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  ControlSetList list;
  list.AddNamed("Default");

  // An empty path (start-up found no room for one) writes nothing anywhere.
  auto here = [] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = here();
  EXPECT_FALSE(list.Save(""));
  EXPECT_EQ(here(), before);

  // A missing folder is not created.
  const std::string missing = folder.File("missing");
  EXPECT_FALSE(list.Save((missing + "/Tobrelfin.cfg").c_str()));
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_TRUE(folder.Entries().empty());

  // A folder where the file should be: it stays, and no temporary is left.
  const std::string taken = folder.File("Tobrelfin.cfg");
  std::filesystem::create_directory(taken);
  EXPECT_FALSE(list.Save(taken.c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(taken));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Tobrelfin.cfg"});

  EXPECT_FALSE(list.Save(nullptr));
}

#ifndef _WIN32
// A write that fails part-way, as on a full disk: the file size limit stops
// the temporary file after a few hundred bytes.
TEST(ConfigSave, AWriteThatFailsPartWayKeepsTheOldFile) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.File("Tobrelfin.cfg");
  ASSERT_TRUE(WriteBytes(path, OldBytes));
  ControlSetList list;
  MakeBigList(list);

  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
  rlimit small = saved;
  small.rlim_cur = 300;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  const bool savedOk = list.Save(path.c_str());

  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_FALSE(savedOk);
  EXPECT_EQ(ReadBytes(path), OldBytes);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Tobrelfin.cfg"}) << "the temporary file is removed";
}
#endif

TEST(ConfigSave, TheTemporaryFileIsNamedAfterTheTargetAndAsLong) {
  // A target path at the system's length limit must not become unsavable
  // because its temporary name is longer.
  struct Case {
    const char* target;
    const char* temporary;
  } cases[] = {
      {"C:\\Users\\me\\AppData\\Roaming\\Tobrelfin.cfg", "C:\\Users\\me\\AppData\\Roaming\\Tobrelfin.cf~"},
      {"backup~", "backup#"},
      {"x", "~"},
  };
  for (const Case& c : cases) {
    char* temporary = TemporaryPathFor(c.target);
    ASSERT_NE(temporary, nullptr);
    EXPECT_STREQ(temporary, c.temporary);
    delete[] temporary;
  }
  EXPECT_EQ(TemporaryPathFor(""), nullptr);
}
