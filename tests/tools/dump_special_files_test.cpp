// cfgtool dump of paths that are not regular files: refused at once with
// status 1, never opened (a FIFO would block the open until a writer came).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/tools/read_back.h"
#include "tools/cfgtool/cfgtool_command.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

namespace {

struct Dump {
  int Status;
  std::string Out;
  std::string Err;
};

void RunDumpInto(const std::string& path, std::FILE* out, std::FILE* err, int& status) {
  const char* arguments[] = {"cfgtool", "dump", path.c_str()};
  status = RunCfgTool(3, arguments, out, err);
}

#ifdef _WIN32
Dump RunDump(const std::string& path) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) return Dump{-1, "", "no temporary file"};
  int status = -1;
  RunDumpInto(path, out, err, status);
  return Dump{status, ReadBack(out), ReadBack(err)};
}
#else
// In a child process, so that a dump that blocks fails the test instead of
// hanging it: after a generous minute the child is killed.
Dump RunDump(const std::string& path) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) return Dump{-1, "", "no temporary file"};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return Dump{-1, "", "fork failed"};
  if (child == 0) {
    int status = -1;
    RunDumpInto(path, out, err, status);
    std::fflush(out);
    std::fflush(err);
    _exit(status);
  }
  int waited = 0;
  for (int tenths = 0; tenths < 600; ++tenths) {
    if (waitpid(child, &waited, WNOHANG) == child)
      return Dump{WIFEXITED(waited) ? WEXITSTATUS(waited) : -1, ReadBack(out), ReadBack(err)};
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(child, SIGKILL);
  waitpid(child, &waited, 0);
  std::fclose(out);
  std::fclose(err);
  return Dump{-1, "", "the dump did not return"};
}
#endif

TEST(CfgToolDump, RefusesWhatIsNotARegularFile) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  struct Case {
    const char* Name;
    const char* Kind;
  };
  std::vector<Case> cases = {{"folder.cfg", "a folder"}};
  ASSERT_TRUE(std::filesystem::create_directory(folder.File("folder.cfg")));
#ifndef _WIN32
  ASSERT_EQ(0, mkfifo(folder.File("pipe.cfg").c_str(), 0600));
  cases.push_back({"pipe.cfg", "a FIFO"});
#endif
  for (const Case& item : cases) {
    SCOPED_TRACE(item.Name);
    const Dump dump = RunDump(folder.File(item.Name));
    EXPECT_EQ(CfgToolNotLoaded, dump.Status) << dump.Err;
    EXPECT_EQ("cfgtool: " + folder.File(item.Name) + " is " + item.Kind + ", not a regular file; it was not opened\n",
              dump.Err);
    // Nothing about sizes or sets read from something that is no file.
    EXPECT_EQ("", dump.Out);
  }
}

}  // namespace
