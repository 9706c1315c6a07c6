// Where the virtual remote records its session: a new file, an existing one
// only when asked and only once the recording is whole, never the plug-in's
// configuration, and a write that fails reported with nothing left half.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"
#include "tools/remote-host/session_file.h"

namespace {

// Runs SessionFile against real files in a temporary folder and checks both the result it reports
// and what is left on disk. A recording goes through Open, then Write for each piece, then Finish;
// going out of scope without Finish is the interrupted case. The fixture puts a configuration and
// an earlier recording in the folder before each test. Contents and sorted names are compared
// afterwards, which shows a lost file as well as a leftover one.
std::string ReadText(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Sorts its own copy. A folder lists its entries in no fixed order, so both sides of a comparison
// go through here.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// A folder with the plug-in's configuration and an earlier recording in it.
class SessionFileTest : public ::testing::Test {
 protected:
  // A failed assertion here makes GoogleTest skip the test body, so the tests can rely on both
  // files being there with these exact texts.
  void SetUp() override {
    ASSERT_TRUE(folder_.Made());
    ASSERT_TRUE(WriteText(Config(), "the configuration"));
    ASSERT_TRUE(WriteText(Earlier(), "push 1\n"));
  }
  std::string Config() const { return folder_.File("Tobrelfin.cfg"); }
  std::string Earlier() const { return folder_.File("earlier.script"); }

  TempFolder folder_;
};

TEST_F(SessionFileTest, ANewFileHoldsEveryLineWritten) {
  const std::string path = folder_.File("new.script");
  {
    SessionFile file;
    ASSERT_TRUE(file.Open(path.c_str(), false, Config().c_str())) << file.Error();
    EXPECT_TRUE(file.Write("# header\n"));
    EXPECT_TRUE(file.Write("push 1\n"));
    // Each write is in the file at once: a session cut short keeps it.
    EXPECT_EQ("# header\npush 1\n", ReadText(path));
    EXPECT_TRUE(file.Write("release 1\n"));
    ASSERT_TRUE(file.Finish()) << file.Error();
    EXPECT_FALSE(file.Failed());
  }
  EXPECT_EQ("# header\npush 1\nrelease 1\n", ReadText(path));

  // Not finished (remote-host ended by an exception): what was written stays.
  const std::string cut = folder_.File("cut.script");
  {
    // Opened without replace, the file stands under its own name from the start, so a session cut
    // short has something to keep; the replacing case below drops its recording instead.
    SessionFile file;
    ASSERT_TRUE(file.Open(cut.c_str(), false, Config().c_str())) << file.Error();
    EXPECT_TRUE(file.Write("push 2\n"));
  }
  EXPECT_EQ("push 2\n", ReadText(cut));
}

TEST_F(SessionFileTest, WithReplaceTheOldFileStaysUntilTheRecordingIsWhole) {
  SessionFile file;
  ASSERT_TRUE(file.Open(Earlier().c_str(), true, Config().c_str())) << file.Error();
  EXPECT_TRUE(file.Write("push Vol+\n"));
  EXPECT_EQ("push 1\n", ReadText(Earlier()));
  ASSERT_TRUE(file.Finish()) << file.Error();
  EXPECT_EQ("push Vol+\n", ReadText(Earlier()));
  // Two names and no third: whatever held the recording meanwhile is gone from the folder after
  // Finish.
  EXPECT_EQ(Sorted({"Tobrelfin.cfg", "earlier.script"}), Sorted(folder_.Entries()));

  // Ended before it was whole: the old file is as it was, the new one gone.
  {
    SessionFile unfinished;
    ASSERT_TRUE(unfinished.Open(Earlier().c_str(), true, Config().c_str())) << unfinished.Error();
    EXPECT_TRUE(unfinished.Write("push Mute\n"));
  }
  EXPECT_EQ("push Vol+\n", ReadText(Earlier()));
  EXPECT_EQ(Sorted({"Tobrelfin.cfg", "earlier.script"}), Sorted(folder_.Entries()));
}

TEST_F(SessionFileTest, RefusedTargetsAreLeftAloneWithOrWithoutReplace) {
  ASSERT_EQ(0, mkdir(folder_.File("sub").c_str(), 0777));
  ASSERT_EQ(0, symlink(Config().c_str(), folder_.File("link.cfg").c_str()));
  // A hard link is the same file under an equal name, so following links or tidying the path
  // cannot reveal it as the configuration.
  ASSERT_EQ(0, link(Config().c_str(), folder_.File("hard.cfg").c_str()));
  // Opening a FIFO for writing normally waits for a reader, so an Open that did not look at the
  // file type first could hang the test.
  ASSERT_EQ(0, mkfifo(folder_.File("fifo").c_str(), 0666));
  // Creating a file through this link would make "nowhere", which the comparison of folder entries
  // at the end would show.
  ASSERT_EQ(0, symlink(folder_.File("nowhere").c_str(), folder_.File("dangling.script").c_str()));
  struct Case {
    std::string Path;
    bool Replace;
    std::string Error;
  } const cases[] = {
      {Earlier(), false, "exists already; it was left alone (give --force to replace it)"},
      // The configuration by any of its names, even when asked to replace.
      {Config(), true, "would replace the plug-in's configuration file"},
      {Config(), false, "would replace the plug-in's configuration file"},
      {folder_.File("sub/../Tobrelfin.cfg"), true, "would replace the plug-in's configuration file"},
      {folder_.File("./Tobrelfin.cfg"), true, "would replace the plug-in's configuration file"},
      {folder_.File("link.cfg"), true, "would replace the plug-in's configuration file"},
      {folder_.File("hard.cfg"), true, "would replace the plug-in's configuration file"},
      {folder_.File("sub"), true, "is a folder, not a regular file; nothing was recorded"},
      {folder_.File("fifo"), true, "is a FIFO, not a regular file"},
      {folder_.File("fifo"), false, "is a FIFO, not a regular file"},
      {folder_.File("dangling.script"), true, "is a symbolic link to nothing, not a regular file"},
      {folder_.File("dangling.script"), false, "is a symbolic link to nothing, not a regular file"},
      {"/dev/full", true, "is a device or other special file, not a regular file"},
      {"/dev/full", false, "is a device or other special file, not a regular file"},
      {folder_.File("no-folder/x.script"), false, "cannot write the recording"},
      {folder_.File("no-folder/x.script"), true, "cannot write the recording"},
  };
  const std::vector<std::string> before = Sorted(folder_.Entries());
  for (const Case& c : cases) {
    SessionFile file;
    EXPECT_FALSE(file.Open(c.Path.c_str(), c.Replace, Config().c_str())) << c.Path;
    EXPECT_FALSE(file.IsOpen()) << c.Path;
    EXPECT_NE(std::string::npos, file.Error().find(c.Error)) << c.Path << ": " << file.Error();
    EXPECT_NE(std::string::npos, file.Error().find("\"" + c.Path + "\"")) << file.Error();
    EXPECT_FALSE(file.Write("push 1\n")) << c.Path;
  }
  // Names alone would not show a file emptied in place, so the contents are compared too.
  EXPECT_EQ("the configuration", ReadText(Config()));
  EXPECT_EQ("push 1\n", ReadText(Earlier()));
  EXPECT_EQ(before, Sorted(folder_.Entries()));
}

TEST_F(SessionFileTest, AWriteThatFailsIsReportedAndLeavesNothingHalf) {
  struct Case {
    std::string Path;
    bool Replace;
    const char* Outcome;
  } const cases[] = {
      {folder_.File("new.script"), false, "; nothing was recorded"},
      {Earlier(), true, "; the file there was left as it was"},
  };
  // With its newline each line is 601 bytes: the first fits under the limit of 1000, the second
  // would end at 1202. Up to 399 bytes of it could still be written, which is the half line that
  // must not stay.
  const std::string line(600, 'x');
  for (const Case& c : cases) {
    SessionFile file;
    ASSERT_TRUE(file.Open(c.Path.c_str(), c.Replace, Config().c_str())) << file.Error();
    {
      FileSizeLimit limit(1000);
      ASSERT_TRUE(limit.Active());
      EXPECT_TRUE(file.Write(line + "\n")) << c.Path;
      EXPECT_FALSE(file.Write(line + "\n")) << c.Path;
    }
    // The limit has gone out of scope by now, so the refusals below come from the failure the
    // object remembers, not from a new one.
    EXPECT_TRUE(file.Failed());
    EXPECT_EQ("cannot write the recording \"" + c.Path + "\": File too large" + c.Outcome, file.Error());
    // Reported once: later writes and the end say nothing new.
    EXPECT_FALSE(file.Write("push 1\n"));
    EXPECT_FALSE(file.Finish());
    EXPECT_EQ("push 1\n", ReadText(Earlier()));
    // The object still exists here, so the partial file has to be gone by Finish at the latest and
    // cannot wait for the destructor.
    EXPECT_EQ(Sorted({"Tobrelfin.cfg", "earlier.script"}), Sorted(folder_.Entries())) << c.Path;
  }
}

}  // namespace
