// Every way cfgtool can be used wrongly, or meet a file it cannot use: the
// exit status, and the words on each stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/tools/run_cfgtool.h"

#ifndef _WIN32
#include "tests/support/file_size_limit.h"
#endif

namespace {

struct ErrorCase {
  const char* What;
  std::vector<std::string> Arguments;  // "@" is replaced by the test folder
  int Status;
  const char* Err;  // what standard error begins with ("" for nothing)
  const char* Out;  // a part of standard output ("" for nothing at all)
};

std::string InFolder(const std::string& argument, const std::string& folder) {
  const std::size_t at = argument.find('@');
  return at == std::string::npos ? argument : argument.substr(0, at) + folder + argument.substr(at + 1);
}

}  // namespace

TEST(CfgToolErrors, EachCaseHasItsStatusAndSaysWhy) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string base = folder.File("");
  const std::string root = base.substr(0, base.size() - 1);
  ASSERT_EQ(CfgToolOk, RunCfgToolWith({"example", folder.File("there.cfg").c_str()}).Status);
  std::filesystem::create_directory(folder.File("folder.cfg"));

  std::vector<ErrorCase> cases = {
      {"no command", {}, CfgToolUsage, "usage: cfgtool dump FILE\n", ""},
      {"an unknown command", {"show", "x"}, CfgToolUsage, "cfgtool: unknown command 'show'\nusage: ", ""},
      {"an unknown option", {"--verbose"}, CfgToolUsage, "cfgtool: unknown option '--verbose'\n", ""},
      {"dump without a file", {"dump"}, CfgToolUsage, "cfgtool dump: FILE is missing\nusage: cfgtool dump FILE\n", ""},
      {"dump with two files", {"dump", "a", "b"}, CfgToolUsage, "cfgtool dump: one argument too many: 'b'\n", ""},
      {"dump with an unknown option", {"dump", "-x", "a"}, CfgToolUsage, "cfgtool dump: unknown option '-x'\n", ""},
      {"example without a file", {"example", "--force"}, CfgToolUsage, "cfgtool example: FILE is missing\n", ""},
      {"example with two files", {"example", "a", "b"}, CfgToolUsage, "cfgtool example: one argument too many: 'b'\n",
       ""},
      {"help", {"--help"}, CfgToolOk, "", "Exit status: 0 done"},
      {"the version", {"--version"}, CfgToolOk, "", "cfgtool (Tobrelfin) 1.0.0.0\n"},
      {"dump --help is help", {"dump", "--help"}, CfgToolOk, "", "usage: cfgtool dump FILE\n"},
      {"example --help writes nothing", {"example", "@/help.cfg", "--help"}, CfgToolOk, "",
       "usage: cfgtool example FILE [--force]\n"},
      {"a file named like an option, after --", {"dump", "--", "@/-x.cfg"}, CfgToolNotLoaded,
       "cfgtool: @/-x.cfg: cannot open the file: No such file or directory\n", ""},
      {"dump of a missing file", {"dump", "@/missing.cfg"}, CfgToolNotLoaded,
       "cfgtool: @/missing.cfg: cannot open the file: No such file or directory\n", ""},
      {"dump of a file in a missing folder", {"dump", "@/none/x.cfg"}, CfgToolNotLoaded,
       "cfgtool: @/none/x.cfg: cannot open the file: No such file or directory\n", ""},
      {"dump of a folder", {"dump", "@/folder.cfg"}, CfgToolNotLoaded,
       "cfgtool: @/folder.cfg is a directory, not a regular file; it was not opened\n", ""},
      {"example over a file", {"example", "@/there.cfg"}, CfgToolRefused,
       "cfgtool: @/there.cfg exists already; it was left alone (give --force to replace it)\n", ""},
      {"example into a missing folder", {"example", "@/none/x.cfg"}, CfgToolRefused,
       "cfgtool: cannot write @/none/x.cfg: No such file or directory\n", ""},
      {"example over a folder", {"example", "--force", "@/folder.cfg"}, CfgToolRefused,
       "cfgtool: @/folder.cfg is a folder; it was left alone\n", ""},
  };
#ifndef _WIN32
  // A reason of its own, unlike a missing file.
  cases.push_back({"dump of a file under a file", {"dump", "@/there.cfg/x.cfg"}, CfgToolNotLoaded,
                   "cfgtool: @/there.cfg/x.cfg: cannot open the file: Not a directory\n", ""});
#endif
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::string> arguments;
    for (const std::string& argument : c.Arguments) arguments.push_back(InFolder(argument, root));
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    const CfgToolOutcome outcome = RunCfgToolWith(pointers);
    EXPECT_EQ(c.Status, outcome.Status);
    const std::string err = InFolder(c.Err, root);
    if (err.empty())
      EXPECT_EQ("", outcome.Err);
    else
      EXPECT_EQ(0u, outcome.Err.find(err)) << outcome.Err;
    if (c.Out[0] == '\0')
      EXPECT_EQ("", outcome.Out);
    else
      EXPECT_NE(std::string::npos, outcome.Out.find(c.Out)) << outcome.Out;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.File("help.cfg")));
}

#ifndef _WIN32
// A write that fails part-way, as on a full disk: the file size limit stops
// the temporary file, and the system's reason is what cfgtool says.
TEST(CfgToolErrors, AWriteThatFailsSaysWhy) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.File("Tobrelfin.cfg");
  FileSizeLimit limit(300);
  ASSERT_TRUE(limit.Active());
  const CfgToolOutcome outcome = RunCfgToolWith({"example", path.c_str()});
  limit.Lift();

  EXPECT_EQ(CfgToolRefused, outcome.Status);
  EXPECT_EQ("cfgtool: cannot write " + path + ": File too large\n", outcome.Err);
  EXPECT_TRUE(folder.Entries().empty()) << "nothing is left behind";
}

TEST(CfgToolErrors, AFileWithoutReadPermissionSaysSo) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string locked = folder.File("locked.cfg");
  ASSERT_EQ(CfgToolOk, RunCfgToolWith({"example", locked.c_str()}).Status);
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  if (std::FILE* readable = std::fopen(locked.c_str(), "rb")) {
    std::fclose(readable);
    GTEST_SKIP() << "running with the rights to read anything (root)";
  }
  const CfgToolOutcome outcome = RunCfgToolWith({"dump", locked.c_str()});
  EXPECT_EQ(CfgToolNotLoaded, outcome.Status);
  EXPECT_EQ("cfgtool: " + locked + ": cannot open the file: Permission denied\n", outcome.Err);
}
#endif
