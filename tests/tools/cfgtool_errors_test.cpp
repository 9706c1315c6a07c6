// Every way cfgtool can be used wrongly, or meet a file it cannot use: the
// exit status, and the words on each stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/config_load.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/run_cfgtool.h"

#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tests/support/file_size_limit.h"
#include "tools/cfgtool/interrupt_cleanup.h"
#endif

namespace {

// One row of the table that drives the first test. The "@" is replaced in Err as well as in
// Arguments, but not in Out, so a row cannot name the folder in its standard output. Err has to
// stand at the very start of standard error, while Out may stand anywhere in standard output.
struct ErrorCase {
  const char* What;
  std::vector<std::string> Arguments;  // "@" is replaced by the test folder
  int Status;
  const char* Err;  // what standard error begins with ("" for nothing)
  const char* Out;  // a part of standard output ("" for nothing at all)
};

// Replaces the first "@" alone, and does not scan the inserted folder name again. With the folder
// "/tmp/t", "@/x.cfg" has its "@" at 0 and becomes "" + "/tmp/t" + "/x.cfg"; text without an "@"
// comes back unchanged.
std::string InFolder(const std::string& argument, const std::string& folder) {
  const std::size_t at = argument.find('@');
  return at == std::string::npos ? argument : argument.substr(0, at) + folder + argument.substr(at + 1);
}

}  // namespace

TEST(CfgToolErrors, EachCaseHasItsStatusAndSaysWhy) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  // The rows write "@/name" with a slash of their own, so the last character of this path, its
  // separator, is cut off to make root. With it left on, the paths in the expected messages would
  // hold two separators.
  const std::string base = folder.File("");
  const std::string root = base.substr(0, base.size() - 1);
  // there.cfg has to exist before the rows run: one row tries to write over it, and another uses
  // it as if it were a folder. The temporary string behind c_str() lives until the whole statement
  // is done, so the pointer outlasts the call.
  ASSERT_EQ(CfgToolOk, RunCfgToolWith({"example", folder.File("there.cfg").c_str()}).Status);
  std::filesystem::create_directory(folder.File("folder.cfg"));

  // The rows share one folder, and no row is expected to create or change anything in it, so a row
  // can be added or moved without upsetting the others. Since Err is a beginning, a row may stop
  // early: the unknown command row ends at "usage: " and leaves the rest of the usage text open.
  std::vector<ErrorCase> cases = {
      {"no command", {}, CfgToolUsage, "usage: cfgtool dump FILE\n", ""},
      {"an unknown command", {"show", "x"}, CfgToolUsage, "cfgtool: unknown command 'show'\nusage: ", ""},
      {"an unknown option", {"--verbose"}, CfgToolUsage, "cfgtool: unknown option '--verbose'\n", ""},
      {"dump without a file", {"dump"}, CfgToolUsage, "cfgtool dump: FILE is missing\nusage: cfgtool dump FILE\n", ""},
      {"dump with two files", {"dump", "a", "b"}, CfgToolUsage, "cfgtool dump: one argument too many: 'b'\n", ""},
      {"dump with an unknown option", {"dump", "-x", "a"}, CfgToolUsage, "cfgtool dump: unknown option '-x'\n", ""},
      {"example without a file", {"example", "--force"}, CfgToolUsage, "cfgtool example: FILE is missing\n", ""},
      {"example with two files",
       {"example", "a", "b"},
       CfgToolUsage,
       "cfgtool example: one argument too many: 'b'\n",
       ""},
      {"help", {"--help"}, CfgToolOk, "", "Exit status: 0 done"},
      {"the version", {"--version"}, CfgToolOk, "", "cfgtool (Tobrelfin) 1.0.0.0\n"},
      {"dump --help is help", {"dump", "--help"}, CfgToolOk, "", "usage: cfgtool dump FILE\n"},
      {"example --help writes nothing",
       {"example", "@/help.cfg", "--help"},
       CfgToolOk,
       "",
       "usage: cfgtool example FILE [--force]\n"},
      {"a file named like an option, after --",
       {"dump", "--", "@/-x.cfg"},
       CfgToolNotLoaded,
       "cfgtool: @/-x.cfg: cannot open the file: No such file or directory\n",
       ""},
      {"dump of a missing file",
       {"dump", "@/missing.cfg"},
       CfgToolNotLoaded,
       "cfgtool: @/missing.cfg: cannot open the file: No such file or directory\n",
       ""},
      {"dump of a file in a missing folder",
       {"dump", "@/none/x.cfg"},
       CfgToolNotLoaded,
       "cfgtool: @/none/x.cfg: cannot open the file: No such file or directory\n",
       ""},
      {"dump of a folder",
       {"dump", "@/folder.cfg"},
       CfgToolNotLoaded,
       "cfgtool: @/folder.cfg is a folder, not a regular file; it was not opened\n",
       ""},
      {"example over a file",
       {"example", "@/there.cfg"},
       CfgToolRefused,
       "cfgtool: @/there.cfg exists already; it was left alone (give --force to replace it)\n",
       ""},
      {"example into a missing folder",
       {"example", "@/none/x.cfg"},
       CfgToolRefused,
       "cfgtool: cannot write @/none/x.cfg: No such file or directory\n",
       ""},
      {"example over a folder",
       {"example", "--force", "@/folder.cfg"},
       CfgToolRefused,
       "cfgtool: @/folder.cfg is a folder; it was left alone\n",
       ""},
  };
#ifndef _WIN32
  // A reason of its own, unlike a missing file.
  cases.push_back({"dump of a file under a file",
                   {"dump", "@/there.cfg/x.cfg"},
                   CfgToolNotLoaded,
                   "cfgtool: @/there.cfg/x.cfg: cannot open the file: Not a directory\n",
                   ""});
#endif
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::string> arguments;
    for (const std::string& argument : c.Arguments) arguments.push_back(InFolder(argument, root));
    // The pointers are gathered in a second pass, once the vector of strings has its final size.
    // Taking c_str() while it still grows would leave dangling pointers, because a growing vector
    // moves its strings and a short string may keep its characters inside the object.
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    const CfgToolOutcome outcome = RunCfgToolWith(pointers);
    EXPECT_EQ(c.Status, outcome.Status);
    // The command names the file by the path it was given, so the expected message needs the same
    // replacement as the arguments.
    const std::string err = InFolder(c.Err, root);
    // Nothing expected needs a comparison of its own: searching for an empty string succeeds at
    // position 0 in whatever was printed, so the check below would accept an unwanted message.
    if (err.empty())
      EXPECT_EQ("", outcome.Err);
    else
      EXPECT_EQ(0u, outcome.Err.find(err)) << outcome.Err;
    // The same holds here, as an empty string is found in any output and would let stray output
    // pass.
    if (c.Out[0] == '\0')
      EXPECT_EQ("", outcome.Out);
    else
      EXPECT_NE(std::string::npos, outcome.Out.find(c.Out)) << outcome.Out;
  }
  // Looks back at the row that gives a file name before --help: the option has to win even when it
  // comes last, so that file must not have been made.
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
  // If the limit could not be set, the command would simply succeed and the checks below would
  // fail for a misleading reason, so the test stops here.
  ASSERT_TRUE(limit.Active());
  const CfgToolOutcome outcome = RunCfgToolWith({"example", path.c_str()});
  // Lifted as soon as the command has returned, so that the checks and whatever they print run
  // without the limit.
  limit.Lift();

  EXPECT_EQ(CfgToolRefused, outcome.Status);
  EXPECT_EQ("cfgtool: cannot write " + path + ": File too large\n", outcome.Err);
  // An empty folder rules out two leftovers at once: the temporary file, and a target cut short
  // under its real name.
  EXPECT_TRUE(folder.Entries().empty()) << "nothing is left behind";
}

// A file the user made read-only is refused by every writer, even with
// --force and through a link; and dump says when a file has other names,
// which keep the old bytes at a save.
TEST(CfgToolErrors, AReadOnlyFileIsRefusedAndHardLinksAreTold) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.File("Tobrelfin.cfg");
  const std::string text = folder.File("mine.toml");
  // Both files are made while they are still writable. The text is exported from the
  // configuration, so the import below gets valid input, and a refusal cannot be put down to its
  // contents.
  ASSERT_EQ(CfgToolOk, RunCfgToolWith({"example", path.c_str()}).Status);
  ASSERT_EQ(CfgToolOk, RunCfgToolWith({"export", path.c_str(), text.c_str()}).Status);
  for (const std::string& file : {path, text})
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  // Both files are compared after each writer, the one that is only its input included, so damage
  // is reported under the command that did it.
  const std::vector<std::uint8_t> before = ReadBytes(path), textBefore = ReadBytes(text);
  // In each row the file to be written comes second to last and --force comes last. The expected
  // message below picks the name by that position, so a new row has to keep this order.
  const std::vector<std::vector<const char*>> writers = {
      {"import", text.c_str(), path.c_str(), "--force"},
      {"example", path.c_str(), "--force"},
      {"export", path.c_str(), text.c_str(), "--force"},
  };
  // A save puts a new file in place of the old name, and on POSIX that takes write permission on
  // the folder, not on the file. The system would therefore let these commands through, and the
  // refusal depends on the command looking at the file's own permissions. There is no exception
  // for root here.
  for (const std::vector<const char*>& writer : writers) {
    SCOPED_TRACE(writer[0]);
    const CfgToolOutcome outcome = RunCfgToolWith(writer);
    EXPECT_EQ(CfgToolRefused, outcome.Status);
    // Picks the target of the row: "example" has 3 words, so index 1 is the configuration;
    // "export" has 4, so index 2 is the text file. The whole of standard error is compared, so no
    // second message may follow.
    EXPECT_EQ("cfgtool: " + std::string(writer[writer.size() - 2]) + " is read-only; nothing was saved\n", outcome.Err);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(ReadBytes(text), textBefore);
  }
  // The configuration alone becomes writable again. The text file stays read-only, which does no
  // harm because the import below just reads it.
  std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);

  const std::string other = folder.File("backup.cfg");
  // The file now has two names for the same contents, which is the count that the dump has to
  // report.
  std::filesystem::create_hard_link(path, other);
  CfgToolOutcome dump = RunCfgToolWith({"dump", path.c_str()});
  EXPECT_EQ(CfgToolOk, dump.Status);
  EXPECT_NE(dump.Out.find("Hard links: 2 names lead to this file; a save gives this name a new file, and the other "
                          "names keep the old one\n"),
            std::string::npos)
      << dump.Out;
  // The import gives this name a new file, while backup.cfg keeps the old one. The count for this
  // name thus falls from 2 to 1, and the line about hard links has to be gone from the next dump.
  ASSERT_EQ(CfgToolOk, RunCfgToolWith({"import", text.c_str(), path.c_str(), "--force"}).Status);
  dump = RunCfgToolWith({"dump", path.c_str()});
  EXPECT_EQ(dump.Out.find("Hard links"), std::string::npos) << "a file of one name says nothing";
}

#ifdef _WIN32
// A path longer than the system takes says so, not "No such file".
TEST(CfgToolErrors, APathTooLongForTheSystemSaysSo) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.File((std::string(130, 'a') + "\\" + std::string(130, 'b') + "\\x.cfg").c_str());
  for (const std::vector<const char*>& call :
       std::vector<std::vector<const char*>>{{"dump", path.c_str()}, {"example", path.c_str()}}) {
    const CfgToolOutcome outcome = RunCfgToolWith(call);
    EXPECT_NE(outcome.Err.find("File name too long"), std::string::npos) << call[0] << ": " << outcome.Err;
  }
}
#endif

TEST(CfgToolErrors, AFileWithoutReadPermissionSaysSo) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string locked = folder.File("locked.cfg");
  ASSERT_EQ(CfgToolOk, RunCfgToolWith({"example", locked.c_str()}).Status);
  // The rights are taken away after the example is written, so the file itself is a good one and
  // its permissions are the sole reason left for the dump to fail.
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  // Tries the rights out rather than asking for the user's identity: if the file still opens,
  // permission bits do not bind this process and the expected failure cannot come about.
  if (std::FILE* readable = std::fopen(locked.c_str(), "rb")) {
    std::fclose(readable);
    GTEST_SKIP() << "running with the rights to read anything (root)";
  }
  const CfgToolOutcome outcome = RunCfgToolWith({"dump", locked.c_str()});
  EXPECT_EQ(CfgToolNotLoaded, outcome.Status);
  EXPECT_EQ("cfgtool: " + locked + ": cannot open the file: Permission denied\n", outcome.Err);
}
#endif

namespace {

// Reads a whole file into a string. A file that cannot be opened gives the marker "<missing>"
// instead of an empty string, so a file that vanished between two calls compares as different,
// even if it had been empty.
std::string Bytes(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  return file != nullptr ? ReadBack(file) : std::string("<missing>");
}

}  // namespace

// No writer makes a file the plug-in would refuse to read: the old file and
// the folder stay as they were.
TEST(CfgToolErrors, AConfigurationLargerThanThePluginReadsIsNotWritten) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string text = folder.File("big.toml");
  // One long name: the cheapest text to parse for its size.
  ASSERT_TRUE(WriteText(text, "[[set]]\nname = \'" + std::string(MaxConfigFileSize, 'a') + "\'\n"));
  // The name in the text is by itself as long as the largest configuration allowed, so whatever
  // else the set needs in binary form takes the result over the limit.
  const std::string target = folder.File("Tobrelfin.cfg");
  // The target starts out as a good configuration, so that --force has something to lose. Its
  // bytes are kept for the comparison at the end.
  ASSERT_EQ(CfgToolOk, RunCfgToolWith({"example", target.c_str()}).Status);
  const std::string before = Bytes(target);

  const CfgToolOutcome outcome = RunCfgToolWith({"import", text.c_str(), target.c_str(), "--force"});
  EXPECT_EQ(CfgToolBadText, outcome.Status);
  // The message is checked as a fixed start, a number and a fixed end. The exact size depends on
  // the file format, so the test does not pin it.
  const std::string start = "cfgtool: " + target + ": the configuration would be ";
  const std::string end = " bytes, larger than 64 MiB, the most the plug-in reads; nothing was written\n";
  EXPECT_EQ(0u, outcome.Err.find(start)) << outcome.Err;
  // Guards the arithmetic below: with a message shorter than its expected end, the subtraction of
  // the sizes would wrap around. Strictly greater also leaves at least one character for the
  // number.
  ASSERT_GT(outcome.Err.size(), start.size() + end.size()) << outcome.Err;
  EXPECT_EQ(end, outcome.Err.substr(outcome.Err.size() - end.size()));
  // The conversion starts right behind the fixed start and stops at the space before "bytes", so
  // the end of the message need not be cut off first.
  EXPECT_GT(std::stoull(outcome.Err.substr(start.size())), MaxConfigFileSize);
  EXPECT_EQ("", outcome.Out);
  EXPECT_EQ(before, Bytes(target));
  std::vector<std::string> entries = folder.Entries();
  // The folder lists its entries in no promised order. After sorting by character code, upper case
  // comes before lower case, so "Tobrelfin.cfg" stands ahead of "big.toml".
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ((std::vector<std::string>{"Tobrelfin.cfg", "big.toml"}), entries) << "no temporary file";
}

#ifndef _WIN32
namespace {

// The example in `folder` as Tobrelfin.cfg (`binary`) and its text beside it
// as mine.toml (`text`).
void WriteExampleAndItsText(const TempFolder& folder, std::string& binary, std::string& text) {
  // The paths go back through the parameters because an ASSERT check can only be used in a
  // function that returns void. Such a check leaves just this helper, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  binary = folder.File("Tobrelfin.cfg");
  ASSERT_EQ(CfgToolOk, RunCfgToolWith({"example", binary.c_str()}).Status);
  text = folder.File("mine.toml");
  ASSERT_EQ(CfgToolOk, RunCfgToolWith({"export", binary.c_str(), text.c_str()}).Status);
}

}  // namespace

// Output that cannot be written is a failure of the command, told on
// standard error, whatever the command printed.
TEST(CfgToolErrors, OutputThatCannotBeWrittenFailsTheCommand) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  std::string binary, text;
  ASSERT_NO_FATAL_FAILURE(WriteExampleAndItsText(folder, binary, text));
  // Covers the ways to reach standard output: commands that print there by nature, an export
  // without a target, and "-" in place of a file. The pointers lead into binary and text, which
  // must not change while the table is in use.
  const std::vector<std::vector<const char*>> calls = {{"dump", binary.c_str()},        {"export", binary.c_str()},
                                                       {"export", binary.c_str(), "-"}, {"example", "-"},
                                                       {"import", text.c_str(), "-"},   {"--help"}};
  for (const std::vector<const char*>& call : calls) {
    // Builds a label from the command and its last argument, such as "export -"; a call of one
    // word, such as "--help", stands alone without the space.
    SCOPED_TRACE(call[0] + std::string(call.size() > 1 ? " " : "") + (call.size() > 1 ? call.back() : ""));
    // This device opens normally but fails each write for lack of space. The stream is buffered,
    // so short output meets the failure when it is flushed. The command has to flush and check
    // before it returns, since the result of the fclose below is not looked at.
    std::FILE* full = std::fopen("/dev/full", "w");
    std::FILE* err = std::tmpfile();
    ASSERT_NE(nullptr, full);
    ASSERT_NE(nullptr, err);
    // The table is left as it is and a copy gets the program's name in front, because RunCfgTool
    // takes its arguments in the form main gets them. It is called directly here so that the test
    // can hand it the failing stream.
    std::vector<const char*> arguments = call;
    arguments.insert(arguments.begin(), "cfgtool");
    const int status = RunCfgTool(static_cast<int>(arguments.size()), arguments.data(), full, err);
    std::fclose(full);
    EXPECT_EQ(CfgToolRefused, status);
    const std::string said = ReadBack(err);
    EXPECT_NE(std::string::npos, said.find("cfgtool: cannot write standard output: No space left on device\n")) << said;
  }
}
#endif

#ifndef _WIN32
namespace {

// A global, because a signal handler is given nothing but the signal's number. The child sets it
// after the fork, so the parent's copy stays at -1.
int Announce = -1;  // where the child says that its write is stuck

// Called when the temporary file reaches the size limit: the write stays
// stuck in the middle, as if slow, until the test's signal ends the process.
void HoldTheWrite(int) {
  // A handler may interrupt the program at any point, so this one keeps to write, _exit and pause,
  // which POSIX allows there. Status 98 tells a broken pipe apart from 99, which means that the
  // import ran to its end.
  const char stuck = 1;
  if (write(Announce, &stuck, 1) != 1) _exit(98);
  for (;;) pause();
}

}  // namespace

// An import ended by a signal while it writes leaves no temporary file, and
// dies of that signal.
TEST(CfgToolErrors, AnInterruptedImportRemovesItsTemporaryFile) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  std::string binary, text;
  ASSERT_NO_FATAL_FAILURE(WriteExampleAndItsText(folder, binary, text));
  const std::string before = Bytes(binary);
  // The import has to be cut off at 1024 bytes. Twice that size as a minimum leaves a margin, so a
  // smaller example would fail here, with a clear cause, instead of missing the limit below.
  ASSERT_GT(before.size(), 2048u);

  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    int announce[2];
    ASSERT_EQ(0, pipe(announce));
    // Empties the output buffers before the fork. The child would otherwise inherit a copy of the
    // pending text and could print it a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(announce[0]);
      Announce = announce[1];
      // Comes before the test's own handler is installed, so that HoldTheWrite is the one in force
      // for SIGXFSZ, whatever this call has set up.
      RemoveSaveTemporaryOnInterrupt();
      struct sigaction hold = {};
      hold.sa_handler = HoldTheWrite;
      // With an empty mask the signals under test are not blocked while HoldTheWrite runs, so the
      // one the parent sends can still get through to the stuck process.
      sigemptyset(&hold.sa_mask);
      sigaction(SIGXFSZ, &hold, nullptr);
      // Set in the child alone, because lowering the hard limit cannot be undone without special
      // rights. The output below goes to /dev/null, which is not a regular file and so is not
      // subject to the limit.
      rlimit limit = {1024, 1024};
      setrlimit(RLIMIT_FSIZE, &limit);
      std::FILE* quiet = std::fopen("/dev/null", "w");
      const char* arguments[] = {"cfgtool", "import", text.c_str(), binary.c_str(), "--force"};
      RunCfgTool(5, arguments, quiet, quiet);
      _exit(99);  // the write was never held
    }
    // The parent gives up its copy of the writing end, which leaves the child as the sole holder.
    // If the child ends early, the pipe closes and the wait is over at once instead of lasting the
    // full 60000 ms.
    close(announce[1]);
    pollfd wait = {announce[0], POLLIN, 0};
    // One ready descriptor means either that the byte arrived or that the child ended and closed
    // the pipe. The checks of the temporary file and of the wait status below tell the two apart.
    const bool stuck = poll(&wait, 1, 60000) == 1;
    close(announce[0]);
    EXPECT_TRUE(stuck) << "the import never reached the size limit";
    // The temporary name is the target's with its last character replaced by "~". Seeing the file
    // while the write is held proves the name right; without that, its absence afterwards would
    // prove nothing.
    const std::string temporary = folder.File("Tobrelfin.cf~");
    if (stuck) {
      EXPECT_TRUE(std::filesystem::exists(temporary)) << "the temporary file is there while its write is held";
    }
    // Sent even when the child never reported, so that it does not linger and the wait below comes
    // to an end.
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // Cleaning up and then exiting with a status is not enough: a shell or script that started the
    // command can tell from the death by signal that it was interrupted.
    EXPECT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(signal, WTERMSIG(status));
    }
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(before, Bytes(binary));
    // The configuration and its text are what remains, which is also the state the next signal's
    // round starts from.
    EXPECT_EQ(2u, folder.Entries().size());
  }
}

// A file size limit (ulimit -f) ends the import with SIGXFSZ at its first
// write past the limit; the temporary file goes with it.
TEST(CfgToolErrors, AFileSizeLimitLeavesNoTemporaryFile) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  std::string binary, text;
  ASSERT_NO_FATAL_FAILURE(WriteExampleAndItsText(folder, binary, text));
  const std::string before = Bytes(binary);
  std::fflush(nullptr);
  // Runs in a child because the signal ends the whole process, which would take the test program
  // with it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Unlike in the test above, no handler of the test's own follows, so SIGXFSZ meets whatever
    // this call has arranged.
    RemoveSaveTemporaryOnInterrupt();
    rlimit limit = {1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::FILE* quiet = std::fopen("/dev/null", "w");
    const char* arguments[] = {"cfgtool", "import", text.c_str(), binary.c_str(), "--force"};
    // Leaves through _exit, so that the child runs none of the test program's own shutdown. If the
    // import returns after all, its status shows up in the parent's failure message.
    _exit(RunCfgTool(5, arguments, quiet, quiet));
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(SIGXFSZ, WTERMSIG(status));
  EXPECT_EQ(before, Bytes(binary));
  EXPECT_EQ(2u, folder.Entries().size()) << "no temporary file is left";
}
#endif
