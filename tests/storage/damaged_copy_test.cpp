// A refused configuration file is kept aside: copied whole to a new name
// beside it, never over anything, and nothing is left when the copy fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/file_size_limit.h"
#endif

#include "model/control_set_list.h"
#include "tests/support/temp_folder.h"

namespace {
// Every byte value, and more than one block of the copy.
std::vector<std::uint8_t> DamagedBytes() {
  std::vector<std::uint8_t> bytes(150 * 1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return bytes;
}

// The copy's path, or "" when KeepDamagedCopy failed (its errno in `reason`).
std::string Keep(const std::string& path, int* reason = nullptr) {
  char* kept = reinterpret_cast<char*>(1);
  errno = 0;
  const bool done = KeepDamagedCopy(path.c_str(), kept);
  if (reason != nullptr) *reason = errno;
  EXPECT_EQ(done, kept != nullptr);
  const std::string result = kept != nullptr ? kept : "";
  delete[] kept;
  return result;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

TEST(DamagedCopy, CopiesEveryByteToTheFirstFreeNameAndTouchesNothingElse) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.File("Tobrelfin.cfg");
  const std::vector<std::uint8_t> bytes = DamagedBytes();
  ASSERT_TRUE(WriteBytes(path, bytes));

  EXPECT_EQ(Keep(path), folder.File("Tobrelfin.damaged.cfg"));
  EXPECT_EQ(ReadBytes(folder.File("Tobrelfin.damaged.cfg")), bytes);
  EXPECT_EQ(Keep(path), folder.File("Tobrelfin.damaged-2.cfg"));
  EXPECT_EQ(ReadBytes(folder.File("Tobrelfin.damaged-2.cfg")), bytes);
  EXPECT_EQ(ReadBytes(path), bytes) << "the file itself stays";

  // A name that is taken, by a file or a folder, is passed over untouched.
  const std::vector<std::uint8_t> mine = {'m', 'i', 'n', 'e'};
  ASSERT_TRUE(WriteBytes(folder.File("Tobrelfin.damaged-3.cfg"), mine));
  ASSERT_TRUE(std::filesystem::create_directory(folder.File("Tobrelfin.damaged-4.cfg")));
  EXPECT_EQ(Keep(path), folder.File("Tobrelfin.damaged-5.cfg"));
  EXPECT_EQ(ReadBytes(folder.File("Tobrelfin.damaged-3.cfg")), mine);
  EXPECT_EQ(ReadBytes(folder.File("Tobrelfin.damaged-5.cfg")), bytes);
  EXPECT_EQ(Sorted(folder.Entries()),
            Sorted({"Tobrelfin.cfg", "Tobrelfin.damaged.cfg", "Tobrelfin.damaged-2.cfg", "Tobrelfin.damaged-3.cfg",
                    "Tobrelfin.damaged-4.cfg", "Tobrelfin.damaged-5.cfg"}));

  // An empty file is kept as an empty file.
  const std::string empty = folder.File("empty.cfg");
  ASSERT_TRUE(WriteBytes(empty, {}));
  EXPECT_EQ(Keep(empty), folder.File("empty.damaged.cfg"));
  EXPECT_TRUE(ReadBytes(folder.File("empty.damaged.cfg")).empty());
}

TEST(DamagedCopy, TheNameKeepsTheStemAndTheExtension) {
  struct Case {
    const char* File;  // under the test folder
    const char* Kept;
  } cases[] = {
      {"Tobrelfin.cfg", "Tobrelfin.damaged.cfg"},
      {"a.b.cfg", "a.b.damaged.cfg"},
      {"config", "config.damaged"},
      {".hidden", ".hidden.damaged"},            // a leading dot starts no extension
      {"dir.d/config", "dir.d/config.damaged"},  // nor does a dot in a folder's name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    TempFolder folder;
    ASSERT_TRUE(folder.Made());
    ASSERT_TRUE(std::filesystem::create_directory(folder.File("dir.d")));
    const std::string path = (std::filesystem::path(folder.Path()) / c.File).make_preferred().string();
    ASSERT_TRUE(WriteBytes(path, {1, 2, 3}));
    EXPECT_EQ(Keep(path), (std::filesystem::path(folder.Path()) / c.Kept).make_preferred().string());
  }
}

TEST(DamagedCopy, NothingToKeepIsENOENTAndMakesNothing) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  int reason = 0;
  EXPECT_EQ(Keep(folder.File("Tobrelfin.cfg"), &reason), "");
  EXPECT_EQ(reason, ENOENT);
  EXPECT_EQ(Keep("", &reason), "");
  EXPECT_EQ(reason, ENOENT);
  char* kept = reinterpret_cast<char*>(1);
  EXPECT_FALSE(KeepDamagedCopy(nullptr, kept));
  EXPECT_EQ(kept, nullptr);
  EXPECT_TRUE(folder.Entries().empty());
}

#ifndef _WIN32
TEST(DamagedCopy, AFailedCopyLeavesNothingBehind) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.File("Tobrelfin.cfg");
  const std::vector<std::uint8_t> bytes = DamagedBytes();
  ASSERT_TRUE(WriteBytes(path, bytes));

  // The copy fails part-way, as on a full disk: the part written goes.
  {
    FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Active());
    int reason = 0;
    EXPECT_EQ(Keep(path, &reason), "");
    limit.Lift();
    EXPECT_EQ(reason, EFBIG) << std::strerror(reason);
  }
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Tobrelfin.cfg"});

  // A folder that cannot be written. Root writes everywhere, so as root a
  // child process tries it as nobody.
  ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);
  if (geteuid() != 0) {
    int reason = 0;
    EXPECT_EQ(Keep(path, &reason), "");
    EXPECT_EQ(reason, EACCES) << std::strerror(reason);
  } else {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
      char* kept = nullptr;
      const bool done = KeepDamagedCopy(path.c_str(), kept);
      _exit(done ? 0 : errno == EACCES ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "0: copied, 2: another reason than EACCES, 3: could not become nobody";
  }
  chmod(folder.Path().c_str(), 0755);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Tobrelfin.cfg"});
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(DamagedCopy, TheCopyIsAsPrivateAsTheFile) {
  const mode_t oldMask = umask(022);
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.File("Tobrelfin.cfg");
  ASSERT_TRUE(WriteBytes(path, {1, 2, 3}));
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  const std::string kept = Keep(path);
  struct stat info {};
  ASSERT_EQ(stat(kept.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  umask(oldMask);
}
#endif
