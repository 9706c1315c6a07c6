// What an interrupted save leaves behind is removed by the next save, and
// nothing else is: the leftovers are told apart by their names, by the mark
// only an unfinished save's file ends in, and by no save holding them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#endif

#include "model/control_set_list.h"
#include "storage/config_save.h"
#include "tests/storage/serialized.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<std::uint8_t> Marked(std::vector<std::uint8_t> bytes) {
  bytes.insert(bytes.end(), InterruptedSaveMark, InterruptedSaveMark + sizeof InterruptedSaveMark - 1);
  return bytes;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<std::uint8_t> Partial = {3, 1, 0, 0};

}  // namespace

// Leftovers under every name a save would try go; files that only look like
// them stay byte for byte.
TEST(InterruptedSave, TheNextSaveRemovesLeftoversAndNothingElse) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  ControlSetList list;
  list.AddNamed("Default");
  const std::string path = folder.File("Tobrelfin.cfg");
  ASSERT_TRUE(WriteBytes(path, {1, 2, 3}));
  // Leftovers: partial and complete new bytes with the mark, and one that
  // holds nothing but the mark (killed before its first byte).
  ASSERT_TRUE(WriteBytes(folder.File("Tobrelfin.cf~"), Marked(Partial)));
  ASSERT_TRUE(WriteBytes(folder.File("Tobrelfin.cf#"), Marked(Serialized(list))));
  ASSERT_TRUE(WriteBytes(folder.File("Tobrelfin.cfz"), Marked({})));
  // Not leftovers: the mark not at the end, no mark, a name no save uses.
  std::vector<std::uint8_t> markInside = Marked(Partial);
  markInside.push_back('x');
  const std::vector<std::uint8_t> mine = {'m', 'i', 'n', 'e'};
  ASSERT_TRUE(WriteBytes(folder.File("Tobrelfin.cf$"), markInside));
  ASSERT_TRUE(WriteBytes(folder.File("Tobrelfin.cf_"), mine));
  ASSERT_TRUE(WriteBytes(folder.File("Tobrelfin.cfg.bak"), Marked(Partial)));
  ASSERT_TRUE(WriteBytes(folder.File("Other.cf~"), Marked(Partial)));

  ASSERT_TRUE(list.Save(path.c_str())) << std::strerror(errno);
  EXPECT_EQ(ReadBytes(path), Serialized(list));
  EXPECT_EQ(Sorted(folder.Entries()),
            Sorted({"Tobrelfin.cfg", "Tobrelfin.cf$", "Tobrelfin.cf_", "Tobrelfin.cfg.bak", "Other.cf~"}));
  EXPECT_EQ(ReadBytes(folder.File("Tobrelfin.cf$")), markInside);
  EXPECT_EQ(ReadBytes(folder.File("Tobrelfin.cf_")), mine);
  EXPECT_EQ(ReadBytes(folder.File("Tobrelfin.cfg.bak")), Marked(Partial));
}

// A save still writing holds its file: another save beside it neither
// removes it nor writes into it, and both end well.
TEST(InterruptedSave, ASaveInProgressIsNotALeftover) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.File("Tobrelfin.cfg");
  char* first = nullptr;
  std::FILE* writing = CreateTemporaryFor(path.c_str(), first);
  ASSERT_NE(writing, nullptr);
  const std::vector<std::uint8_t> unfinished = Marked(Partial);
  ASSERT_EQ(std::fseek(writing, 0, SEEK_SET), 0);
  ASSERT_EQ(std::fwrite(unfinished.data(), 1, unfinished.size(), writing), unfinished.size());
  ASSERT_EQ(std::fflush(writing), 0);

  ControlSetList list;
  list.AddNamed("Default");
  ASSERT_TRUE(list.Save(path.c_str())) << std::strerror(errno);
  EXPECT_EQ(ReadBytes(path), Serialized(list));
#ifdef _WIN32
  // On Windows the file in progress has a second, staging name until it is
  // closed, which goes with its handle however the process ends.
  EXPECT_EQ(Sorted(folder.Entries()), Sorted({"Tobrelfin.cf!", "Tobrelfin.cf~", "Tobrelfin.cfg"}));
#else
  EXPECT_EQ(Sorted(folder.Entries()), Sorted({"Tobrelfin.cf~", "Tobrelfin.cfg"}));
#endif

  // Once its save has ended (here, as if killed: closed, never moved), the
  // file is a leftover like any other. (On Windows it cannot be read before.)
  std::fclose(writing);
  EXPECT_EQ(ReadBytes(first), unfinished) << "the file of the save in progress is untouched";
  ASSERT_TRUE(list.Save(path.c_str())) << std::strerror(errno);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Tobrelfin.cfg"});
  delete[] first;
}

// Names never run out: with every name of one replaced character taken by
// files that are not leftovers, a save goes on to two; a leftover there is
// removed when the search meets it.
TEST(InterruptedSave, ASaveNeverFailsForWantOfNames) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.File("Tobrelfin.cfg");
  const std::vector<std::uint8_t> mine = {'m', 'i', 'n', 'e'};
  for (const char* c = "~#$_-0123456789abcdefhijklmnopqrstuvwxyz"; *c != '\0'; ++c)
    ASSERT_TRUE(WriteBytes(folder.File((std::string("Tobrelfin.cf") + *c).c_str()), mine));
  ASSERT_TRUE(WriteBytes(folder.File("Tobrelfin.c~~"), Marked(Partial)));
  const std::vector<std::string> before = folder.Entries();

  ControlSetList list;
  list.AddNamed("Default");
  for (int save = 0; save < 3; ++save) {
    ASSERT_TRUE(list.Save(path.c_str())) << std::strerror(errno);
    EXPECT_EQ(ReadBytes(path), Serialized(list));
  }
  std::vector<std::string> expected = before;
  expected.erase(std::find(expected.begin(), expected.end(), "Tobrelfin.c~~"));
  expected.push_back("Tobrelfin.cfg");
  EXPECT_EQ(Sorted(folder.Entries()), Sorted(expected));
}

// What the user protected stays: a read-only file is refused, directly or
// through a link, with nothing written and nothing left.
TEST(InterruptedSave, AReadOnlyFileIsNeverReplaced) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.File("Tobrelfin.cfg");
  const std::vector<std::uint8_t> old = {1, 2, 3};
  ASSERT_TRUE(WriteBytes(path, old));
  std::filesystem::permissions(
      path,
      std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write,
      std::filesystem::perm_options::remove);
  ControlSetList list;
  list.AddNamed("Default");
  std::vector<std::string> paths = {path};
#ifndef _WIN32
  std::filesystem::create_symlink(path, folder.File("link.cfg"));
  paths.push_back(folder.File("link.cfg"));
#endif
  const std::vector<std::string> before = Sorted(folder.Entries());
  for (const std::string& name : paths) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_FALSE(list.Save(name.c_str()));
    EXPECT_EQ(errno, EROFS) << std::strerror(errno);
    EXPECT_FALSE(WriteFileSafely(name.c_str(), old.data(), old.size(), true));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Sorted(folder.Entries()), before);
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  EXPECT_TRUE(list.Save(path.c_str())) << std::strerror(errno);
}

#ifndef _WIN32
namespace {

// One save in a child process, killed (or not) `delay` after it started;
// whether it ended by itself.
bool SaveInChild(const std::string& path, const std::vector<std::uint8_t>& bytes, std::chrono::microseconds delay,
                 bool kill) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) _exit(WriteFileSafely(path.c_str(), bytes.data(), bytes.size(), true) ? 0 : 1);
  if (kill) {
    const timespec wait = {0, static_cast<long>(delay.count()) * 1000};
    nanosleep(&wait, nullptr);
    ::kill(child, SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status);
}

}  // namespace

// Killed at random moments of its save, over and over with no save in
// between: the file is always the old or the new one, the first save after
// the kills works, and at most one leftover (one cut off where no mark was
// yet, or no longer, on it) is left.
TEST(InterruptedSave, KilledSavesLeaveTheNextOneWorking) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.File("Tobrelfin.cfg");
  ControlSetList oldList, newList;
  for (int i = 0; i < 40; ++i) oldList.AddNamed(("Old " + std::to_string(i)).c_str());
  for (int i = 0; i < 400; ++i) newList.AddNamed(("New " + std::to_string(i)).c_str());
  const std::vector<std::uint8_t> oldBytes = Serialized(oldList), newBytes = Serialized(newList);
  ASSERT_TRUE(WriteBytes(path, oldBytes));

  // How long one save takes here, fork included.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(SaveInChild(path, oldBytes, {}, false));
  const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 random(27);
  std::uniform_int_distribution<long> moment(0, saveTime.count() * 13 / 10);
  int ended = 0, most = 0;
  // TOBRELFIN_KILLS sets another number, for measuring.
  const char* asked = std::getenv("TOBRELFIN_KILLS");
  const int Kills = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 250;
  for (int kill = 0; kill < Kills; ++kill) {
    if (SaveInChild(path, newBytes, std::chrono::microseconds(moment(random)), true)) ++ended;
    const std::vector<std::uint8_t> now = ReadBytes(path);
    ASSERT_TRUE(now == oldBytes || now == newBytes) << "kill " << kill << ": " << now.size() << " bytes";
    most = std::max(most, static_cast<int>(folder.Entries().size()) - 1);
  }
  EXPECT_LE(most, 2) << "leftovers beside the file at most, at any time";
  EXPECT_LT(ended, Kills) << "some saves were killed";
  ASSERT_TRUE(oldList.Save(path.c_str())) << std::strerror(errno);
  EXPECT_EQ(ReadBytes(path), oldBytes);
  EXPECT_LE(folder.Entries().size(), 2u) << "at most one leftover after the next save";

  std::printf("%d kills (%d saves ended first), at most %d leftovers at once, %zu after the next save\n", Kills, ended,
              most, folder.Entries().size() - 1);
}
#endif
