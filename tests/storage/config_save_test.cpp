// Saving never damages the file it replaces: a failed save leaves the old
// bytes exactly as they were and says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#endif

#include "model/control_set_list.h"
#include "storage/config_load.h"
#include "storage/config_save.h"
#include "storage/config_stream.h"
#include "tests/storage/config_lists.h"
#include "tests/storage/list_summary.h"
#include "tests/storage/serialized.h"
#include "tests/support/temp_folder.h"
#ifndef _WIN32
#include "tests/support/file_size_limit.h"
#endif

namespace {
// Enough sets that the file is far larger than any write limit below.
void MakeBigList(ControlSetList& list) {
  for (int i = 0; i < 40; ++i) list.AddNamed(("Set " + std::to_string(i)).c_str());
}

const std::vector<std::uint8_t> OldBytes = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// A folder whose config file holds OldBytes, and a list too big to write
// within any limit below.
class ConfigSaveOverOldFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.Made());
    path = folder.File("Tobrelfin.cfg");
    ASSERT_TRUE(WriteBytes(path, OldBytes));
    MakeBigList(list);
  }

  TempFolder folder;
  std::string path;
  ControlSetList list;
};
}  // namespace

TEST_F(ConfigSaveOverOldFile, ReplacesItAndLeavesNothingElse) {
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
TEST_F(ConfigSaveOverOldFile, AWriteThatFailsPartWayKeepsIt) {
  FileSizeLimit limit(300);
  ASSERT_TRUE(limit.Active());
  const bool savedOk = list.Save(path.c_str());
  const int reason = errno;
  limit.Lift();

  EXPECT_FALSE(savedOk);
  EXPECT_EQ(reason, EFBIG) << "the failed write's reason is kept: " << std::strerror(reason);
  EXPECT_EQ(ReadBytes(path), OldBytes);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Tobrelfin.cfg"}) << "the temporary file is removed";
}
#endif

// The endings tried for the temporary name, in order, before the letters.
const char* const SymbolEndings = "~#$_-0123456789";

TEST(ConfigSave, TheTemporaryFileIsNewNamedAfterTheTargetAndAsLong) {
  // As long as the target, so that a path at the system's length limit still
  // saves; a name that is taken is passed over.
  struct Case {
    const char* Target;
    std::vector<std::string> Taken;  // siblings there before
    const char* Temporary;
  };
  std::vector<std::string> symbols, allButG;
  for (const char* c = SymbolEndings; *c != '\0'; ++c) symbols.push_back(std::string("x.cf") + *c);
  allButG = symbols;
  for (char c = 'a'; c <= 'z'; ++c)
    if (c != 'g') allButG.push_back(std::string("x.cf") + c);
  const Case cases[] = {
      {"Tobrelfin.cfg", {}, "Tobrelfin.cf~"},
      {"Tobrelfin.cfg", {"Tobrelfin.cf~"}, "Tobrelfin.cf#"},
      {"backup~", {}, "backup#"},
      {"x", {}, "~"},
      // A taken name may be a folder too.
      {"x.cfg", {"x.cf~/"}, "x.cf#"},
      // The original last character is skipped whatever its case: on
      // Windows "x.cfA" and "x.cfa" are one file.
      {"x.cfa", symbols, "x.cfb"},
      {"x.cfA", symbols, "x.cfb"},
      // Every name with one character replaced is taken by files that are
      // not leftovers: the last two are replaced.
      {"x.cfg", allButG, "x.c~~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Target);
    TempFolder folder;
    ASSERT_TRUE(folder.Made());
    const std::vector<std::uint8_t> mark = {'m', 'i', 'n', 'e'};
    for (const std::string& name : c.Taken) {
      if (name.back() == '/')
        ASSERT_TRUE(std::filesystem::create_directory(folder.File(name.substr(0, name.size() - 1).c_str())));
      else
        ASSERT_TRUE(WriteBytes(folder.File(name.c_str()), mark));
    }
    const std::vector<std::string> before = Sorted(folder.Entries());

    char* temporary = reinterpret_cast<char*>(1);
    std::FILE* stream = CreateTemporaryFor(folder.File(c.Target).c_str(), temporary);
    {
      ASSERT_NE(stream, nullptr);
      ASSERT_NE(temporary, nullptr);
      EXPECT_EQ(std::string(temporary), folder.File(c.Temporary));
      EXPECT_EQ(std::fclose(stream), 0);
      // Made holding the mark of an unfinished save, and nothing else.
      EXPECT_EQ(ReadBytes(temporary),
                std::vector<std::uint8_t>(InterruptedSaveMark, InterruptedSaveMark + sizeof InterruptedSaveMark - 1));
      delete[] temporary;
    }
    for (const std::string& name : c.Taken)
      if (name.back() != '/') {
        EXPECT_EQ(ReadBytes(folder.File(name.c_str())), mark) << name;
      }
    std::vector<std::string> expected = before;
    expected.push_back(c.Temporary);
    EXPECT_EQ(Sorted(folder.Entries()), Sorted(expected));
  }
  char* temporary = nullptr;
  EXPECT_EQ(CreateTemporaryFor("", temporary), nullptr);
  EXPECT_EQ(temporary, nullptr);
}

TEST(ConfigSave, FilesNamedLikeTheTemporaryAreLeftAlone) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::vector<std::uint8_t> tilde = {'t', 'i', 'l', 'd', 'e'}, hash = {'h', 'a', 's', 'h'};
  ASSERT_TRUE(WriteBytes(folder.File("Tobrelfin.cf~"), tilde));
  ASSERT_TRUE(WriteBytes(folder.File("Tobrelfin.cf#"), hash));
  ControlSetList list;
  MakeBigList(list);

  const std::string path = folder.File("Tobrelfin.cfg");
  ASSERT_TRUE(list.Save(path.c_str()));
  EXPECT_EQ(ReadBytes(path), Serialized(list));
  EXPECT_EQ(ReadBytes(folder.File("Tobrelfin.cf~")), tilde);
  EXPECT_EQ(ReadBytes(folder.File("Tobrelfin.cf#")), hash);
  EXPECT_EQ(Sorted(folder.Entries()), Sorted({"Tobrelfin.cf#", "Tobrelfin.cf~", "Tobrelfin.cfg"}));

  // A failed save removes only the temporary file it made itself.
  std::filesystem::remove(path);
  ASSERT_TRUE(std::filesystem::create_directory(path));
  EXPECT_FALSE(list.Save(path.c_str()));
  EXPECT_EQ(ReadBytes(folder.File("Tobrelfin.cf~")), tilde);
  EXPECT_EQ(ReadBytes(folder.File("Tobrelfin.cf#")), hash);
  EXPECT_EQ(Sorted(folder.Entries()), Sorted({"Tobrelfin.cf#", "Tobrelfin.cf~", "Tobrelfin.cfg"}));
}

// Without replacing, the save refuses whatever has the name already, and
// decides so in its last step: nothing checked beforehand can go stale.
TEST(ConfigSave, ASaveThatMustNotReplaceLeavesWhateverIsThere) {
  ControlSetList list;
  MakeBigList(list);
  enum Kind { File, Folder, LinkToNothing };
  const char* const KindNames[] = {"a file", "a folder", "a link to nothing"};
  std::vector<Kind> kinds = {File, Folder};
#ifndef _WIN32
  kinds.push_back(LinkToNothing);
#endif
  for (Kind kind : kinds) {
    SCOPED_TRACE(KindNames[kind]);
    TempFolder folder;
    ASSERT_TRUE(folder.Made());
    const std::string path = folder.File("Tobrelfin.cfg");
    switch (kind) {
      case File:
        ASSERT_TRUE(WriteBytes(path, OldBytes));
        break;
      case Folder:
        ASSERT_TRUE(std::filesystem::create_directory(path));
        break;
      case LinkToNothing:
        std::filesystem::create_symlink(folder.File("nowhere.cfg"), path);
        break;
    }

    EXPECT_FALSE(SaveConfiguration(list, path.c_str(), false));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Tobrelfin.cfg"}) << "no temporary is left";
    switch (kind) {
      case File:
        EXPECT_EQ(ReadBytes(path), OldBytes);
        break;
      case Folder:
        EXPECT_TRUE(std::filesystem::is_directory(path));
        break;
      case LinkToNothing:
        EXPECT_TRUE(std::filesystem::is_symlink(path));
        EXPECT_FALSE(std::filesystem::exists(folder.File("nowhere.cfg"))) << "nothing is written through the link";
        break;
    }
  }

  // Where nothing is, it saves; replacing, it saves over a file.
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.File("Tobrelfin.cfg");
  ASSERT_TRUE(SaveConfiguration(list, path.c_str(), false));
  EXPECT_EQ(ReadBytes(path), Serialized(list));
  ControlSetList smaller;
  smaller.AddNamed("Default");
  ASSERT_TRUE(SaveConfiguration(smaller, path.c_str(), true));
  EXPECT_EQ(ReadBytes(path), Serialized(smaller));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Tobrelfin.cfg"});
}

#ifndef _WIN32
// The plug-in's own save replaces a regular file only. Through a link to a
// file, the file is replaced in its own folder and the link stays.
TEST(ConfigSave, OnlyARegularFileIsReplacedAndALinkIsFollowedToIt) {
  ControlSetList list;
  list.AddNamed("Default");
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  ASSERT_EQ(0, mkfifo(folder.File("pipe.cfg").c_str(), 0600));
  ASSERT_TRUE(std::filesystem::create_directory(folder.File("folder.cfg")));
  std::filesystem::create_symlink(folder.File("pipe.cfg"), folder.File("to-pipe.cfg"));
  std::filesystem::create_symlink(folder.File("folder.cfg"), folder.File("to-folder.cfg"));
  std::filesystem::create_symlink(folder.File("nowhere.cfg"), folder.File("to-nothing.cfg"));
  struct Case {
    const char* Name;
    int Error;
  };
  std::vector<Case> cases = {{"pipe.cfg", EINVAL},
                             {"folder.cfg", EISDIR},
                             {"to-pipe.cfg", EINVAL},
                             {"to-folder.cfg", EISDIR},
                             {"to-nothing.cfg", ENOENT}};
  // A device node under the temporary folder, never in /dev; only root may make one.
  if (mknod(folder.File("device.cfg").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
    cases.push_back({"device.cfg", EINVAL});
  const std::vector<std::string> before = Sorted(folder.Entries());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    struct stat was {};
    ASSERT_EQ(0, lstat(folder.File(c.Name).c_str(), &was));
    errno = 0;
    EXPECT_FALSE(list.Save(folder.File(c.Name).c_str()));
    EXPECT_EQ(c.Error, errno);
    struct stat now {};
    ASSERT_EQ(0, lstat(folder.File(c.Name).c_str(), &now));
    EXPECT_EQ(was.st_mode, now.st_mode);
    EXPECT_EQ(was.st_ino, now.st_ino);
  }
  EXPECT_EQ(before, Sorted(folder.Entries())) << "nothing was added or left";

  // A link (through another link) to a file in another folder. Every name a
  // temporary file could take beside the links is taken: the save can only
  // succeed by writing beside the file itself.
  TempFolder links;
  ASSERT_TRUE(links.Made());
  const std::string real = folder.File("real.cfg");
  ASSERT_TRUE(WriteBytes(real, OldBytes));
  const std::string link = links.File("Tobrelfin.cfg");
  std::filesystem::create_symlink(real, links.File("first.cfg"));
  std::filesystem::create_symlink(links.File("first.cfg"), link);
  for (const char* ending = "~#$_-0123456789abcdefhijklmnopqrstuvwxyz"; *ending != '\0'; ++ending) {
    std::string taken = link;
    taken.back() = *ending;
    ASSERT_TRUE(WriteBytes(taken, {}));
  }
  const std::vector<std::string> linksBefore = Sorted(links.Entries());
  ASSERT_TRUE(list.Save(link.c_str()));
  EXPECT_EQ(ReadBytes(real), Serialized(list));
  EXPECT_EQ(links.File("first.cfg"), std::filesystem::read_symlink(link).string());
  EXPECT_EQ(real, std::filesystem::read_symlink(links.File("first.cfg")).string());
  EXPECT_EQ(linksBefore, Sorted(links.Entries()));
  std::vector<std::string> expected = before;
  expected.push_back("real.cfg");
  EXPECT_EQ(Sorted(expected), Sorted(folder.Entries())) << "no temporary file is left beside the file";
}
#endif

// No reader takes a file above MaxConfigFileSize, so no save writes one: it
// would replace a configuration with one that is never read. A set with a
// long name makes the file exactly the cap, and one byte more.
TEST(ConfigSave, AFileLargerThanAnyReaderTakesIsNeverWritten) {
  // Header, the name's length, a bare key map, a sequence-map header, an
  // empty process map.
  const std::size_t overhead = 9 + 4 + 180 * 4 + 9 + 4;
  const std::string name(MaxConfigFileSize - overhead, 'n');
  for (const std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE(extra == 0 ? "exactly the cap" : "one byte over it");
    TempFolder folder;
    ASSERT_TRUE(folder.Made());
    const std::string path = folder.File("Tobrelfin.cfg");
    ASSERT_TRUE(WriteBytes(path, OldBytes));
    ControlSetList list;
    ASSERT_NE(list.AddNamed((name + std::string(extra, 'x')).c_str()), nullptr);

    errno = 0;
    const bool saved = list.Save(path.c_str());
    const int reason = errno;
    if (extra == 0) {
      ASSERT_TRUE(saved) << std::strerror(reason);
      EXPECT_EQ(std::filesystem::file_size(path), MaxConfigFileSize);
      ControlSetList loaded;
      ASSERT_TRUE(loaded.Load(path.c_str()));
      ASSERT_EQ(loaded.Count, 1);
      EXPECT_EQ(std::strlen(loaded.Items[0]->Name), name.size());
    } else {
      EXPECT_FALSE(saved);
      EXPECT_EQ(reason, EFBIG) << std::strerror(reason);
      EXPECT_EQ(ReadBytes(path), OldBytes);
      // Without replacing, no new file is made either.
      EXPECT_FALSE(SaveConfiguration(list, folder.File("new.cfg").c_str(), false));
      EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Tobrelfin.cfg"}) << "no temporary, no other file";
  }
}

// The writer stops at its limit rather than collecting the whole list.
TEST(ConfigSave, TheWriterStopsAtItsLimit) {
  ConfigWriter out;
  out.LimitTo(10);
  out.Reserve(1000);
  EXPECT_TRUE(out.WriteU32(1));
  EXPECT_TRUE(out.WriteU32(2));
  EXPECT_TRUE(out.WriteU8(3));
  EXPECT_TRUE(out.WriteU8(4));  // exactly the limit
  EXPECT_FALSE(out.TooLarge());
  EXPECT_FALSE(out.WriteU8(5));
  EXPECT_TRUE(out.Failed());
  EXPECT_TRUE(out.TooLarge());
  EXPECT_EQ(out.Size(), 10u);
  EXPECT_FALSE(out.WriteU8(6)) << "nothing more once it failed";
  EXPECT_EQ(out.Size(), 10u);
}

#ifndef _WIN32
// A replacement keeps the mode of the file it replaces, so that a private
// configuration does not become readable by everyone; a new file takes the
// umask's mode.
TEST(ConfigSave, AReplacedFileKeepsItsMode) {
  const mode_t oldMask = umask(022);
  ControlSetList list;
  list.AddNamed("Default");
  struct Case {
    const char* what;
    mode_t mode;
    bool throughLink;
  } cases[] = {
      {"private", 0600, false},
      {"group-readable", 0640, false},
      {"private, saved through a link to it", 0600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    ASSERT_TRUE(folder.Made());
    const std::string file = folder.File("Tobrelfin.cfg");
    ASSERT_TRUE(WriteBytes(file, OldBytes));
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    std::string path = file;
    if (c.throughLink) {
      path = folder.File("link.cfg");
      std::filesystem::create_symlink(file, path);
    }
    ASSERT_TRUE(list.Save(path.c_str())) << std::strerror(errno);
    ASSERT_TRUE(WriteFileSafely(path.c_str(), OldBytes.data(), OldBytes.size(), true)) << std::strerror(errno);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    EXPECT_EQ(ReadBytes(file), OldBytes) << "the last save is in place";
  }

  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  for (const bool replacing : {true, false}) {
    const std::string path = folder.File(replacing ? "replacing.cfg" : "new.cfg");
    ASSERT_TRUE(SaveConfiguration(list, path.c_str(), replacing)) << std::strerror(errno);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u) << path;
  }
  umask(oldMask);
}
#endif
