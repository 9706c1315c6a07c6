// A configuration file that did not load completely, through the real DLL:
// the first OK of the dialog keeps the file as it was beside it and says so
// once; a later OK keeps nothing more.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "model/control_set_list.h"
#include "plugin/plugin_exports.h"
#include "resources/resource.h"
#include "tests/dialogs/configure_session.h"
#include "tests/support/appdata_folder.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/win32_support.h"

namespace {

constexpr char DialogCaption[] = "Tobrelfin";

class DamagedFileTest : public PluginDialogTest {
 protected:
  std::string File(const char* name) const { return appData_->Path() + "\\" + name; }

  // Writes `bytes` as the configuration, then loads the DLL, which reads it.
  void Start(const std::string& bytes) {
    std::ofstream(File("Tobrelfin.cfg"), std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_NO_FATAL_FAILURE(Load());
  }

  // Opens the dialog and presses OK; `box` receives the message box that
  // follows, if any.
  std::int32_t ConfirmDialog(Driver::MessageBoxSeen& box, bool& boxShown) {
    boxShown = false;
    return ConfigureWithBoxAtOpen([&](HWND dialog) {
      // A damaged file is told at opening first (file_state_test.cpp).
      ASSERT_TRUE(Settle());
      if (Driver::HasOwnedDialog(dialog)) {
        ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDOK));
      }
      Driver::Click(dialog, IDOK);
      if (Driver::WaitFor([&] { return Driver::HasOwnedDialog(dialog) || !IsWindow(dialog); }) &&
          Driver::HasOwnedDialog(dialog)) {
        boxShown = true;
        HWND shown = Driver::FindDialog(dialog, DialogCaption);
        if (shown != nullptr) Driver::Screenshot(shown, "damaged_file_kept");
        ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDOK, &box));
      }
      EXPECT_TRUE(Driver::WaitUntilGone(dialog));
    });
  }

  // The bytes of a file of two sets and a process-map row.
  std::string TwoSets() {
    ControlSetList list;
    EXPECT_NE(list.AddNamed("Default"), nullptr);
    EXPECT_NE(list.AddNamed("Music"), nullptr);
    EXPECT_NE(list.Processes.Add("vlc.exe", 1), nullptr);
    const std::string path = File("two-sets.cfg");
    EXPECT_TRUE(list.Save(path.c_str()));
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    DeleteFileA(path.c_str());
    return bytes;
  }
};

TEST_F(DamagedFileTest, TheFirstOkKeepsTheFileAsItWasAndSaysSoOnce) {
  std::string damaged = TwoSets();
  damaged.resize(damaged.size() - 6);  // into the process map
  ASSERT_NO_FATAL_FAILURE(Start(damaged));

  Driver::MessageBoxSeen box;
  bool shown = false;
  EXPECT_EQ(ConfirmDialog(box, shown), 1);
  ASSERT_TRUE(shown) << "no word of the kept file";
  const std::string kept = File("Tobrelfin.damaged.cfg");
  EXPECT_EQ(box.Caption, "Tobrelfin");
  EXPECT_EQ(box.Text,
            "The configuration file was damaged: Tobrelfin could not read all of it. The file as it was "
            "is kept as \"" +
                kept + "\".");
  std::string copy;
  ASSERT_TRUE(ReadWholeFile(kept, copy));
  EXPECT_EQ(copy, damaged);
  ControlSetList saved;
  EXPECT_TRUE(saved.Load(File("Tobrelfin.cfg").c_str())) << "what was read is saved whole";

  EXPECT_EQ(ConfirmDialog(box, shown), 1);
  EXPECT_FALSE(shown) << "the second OK said something: " << box.Text;
  EXPECT_EQ(GetFileAttributesA(File("Tobrelfin.damaged-2.cfg").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DamagedFileTest, AFileThatLoadedCompletelyIsNotKept) {
  ASSERT_NO_FATAL_FAILURE(Start(TwoSets()));
  Driver::MessageBoxSeen box;
  bool shown = false;
  EXPECT_EQ(ConfirmDialog(box, shown), 1);
  EXPECT_FALSE(shown) << box.Text;
  EXPECT_EQ(GetFileAttributesA(File("Tobrelfin.damaged.cfg").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
