// Runs the plug-in's Configure as the host does, on the test's own thread and
// owned by the host window, while a script works the main dialog from the
// driver thread; and the fixture the tests of the real DLL share, with the
// helpers every dialog test uses.
//
// One contract for the helpers: a helper that waits or reads something back
// returns whether that worked and is checked where it is called
// (ASSERT_TRUE(Settle())), so that a failure stops the script at that line;
// [[nodiscard]] refuses a call that ignores the answer.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "model/control_set_list.h"
#include "plugin/plugin_exports.h"
#include "resources/resource.h"
#include "tests/support/appdata_folder.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/win32_support.h"
#include "tools/common/plugin_library_win32.h"

// The controls of row `row` (0 to 20) of the main dialog.
inline int Enabled(int row) { return IDC_MAIN_ROW_ENABLED + row; }
inline int Label(int row) { return IDC_MAIN_ROW_LABEL + row; }
inline int TypeList(int row) { return IDC_MAIN_ROW_ACTION_TYPE + row; }
inline int Description(int row) { return IDC_MAIN_ROW_DESCRIPTION + row; }
inline int EditButton(int row) { return IDC_MAIN_ROW_EDIT + row; }
inline int SequenceEdit(int row) { return IDC_MAIN_ROW_SEQUENCE + row; }

// How a session ends the main dialog: the script does, or the session does
// with OK once the script is through and the dialog takes input again.
enum class SessionEnd { ByScript, WithOk };

// `script(dialog)` gets the main dialog once it is open and takes real input
// (Driver::Ready); a dialog the script leaves open is ended and fails the
// test. Configure's result.
template <typename ConfigureCall, typename Script>
std::int32_t RunConfigureSession(ConfigureCall configure, HWND host, const char* caption, Script script,
                                 SessionEnd end = SessionEnd::ByScript) {
  bool leftOpen = false;
  const std::int32_t result =
      Driver::RunSession([&] { return configure(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(host))); },
                         [&] {
                           HWND dialog = Driver::FindReadyDialog(host, host, caption);
                           ASSERT_NE(dialog, nullptr) << "the main dialog did not open";
                           script(dialog);
                           if (end == SessionEnd::WithOk && IsWindow(dialog)) {
                             ASSERT_TRUE(Driver::Ready(host, dialog)) << "the main dialog takes no input";
                             Driver::Click(dialog, IDOK);
                             EXPECT_TRUE(Driver::WaitUntilGone(dialog)) << "OK did not end the main dialog";
                           }
                         },
                         &leftOpen);
  EXPECT_FALSE(leftOpen) << "the script left a dialog open";
  return result;
}

// The host of the real Tobrelfin.dll: its window, an AppData folder of the
// test's own whose configuration file the DLL reads when it is loaded, and
// the DLL's Configure and HandleKey.
class PluginDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    appData_.reset(new AppDataFolder);
    ASSERT_TRUE(appData_->Made());
  }

  void TearDown() override {
    Unload();  // before the folder goes
    appData_.reset();
  }

  HWND Host() const { return host_.Handle(); }
  std::string ConfigFile() const { return appData_->ConfigFile(); }

  // Loads the DLL, which reads the configuration file.
  void Load() {
    DWORD error = 0;
    std::string missing;
    ASSERT_TRUE(LoadPluginLibrary(WindowsPath(TOBRELFIN_DLL_PATH), plugin_, &error, &missing))
        << "error " << error << ", missing exports: " << missing;
    configure_ = plugin_.Configure;
    handleKey_ = plugin_.HandleKey;
  }

  void Unload() {
    if (plugin_.Module != nullptr) {
      EXPECT_TRUE(FreeLibrary(plugin_.Module));
    }
    plugin_ = PluginLibrary();
    configure_ = nullptr;
    handleKey_ = nullptr;
  }

  // Runs Configure as the host does while `script` works the main dialog.
  template <typename Script>
  std::int32_t Configure(Script script, SessionEnd end = SessionEnd::ByScript) {
    return RunConfigureSession(configure_, Host(), "Tobrelfin", script, end);
  }

  // The same for a main dialog that opens with a message box in front of
  // it (a file it could not read or found damaged): the script gets the
  // dialog as soon as it shows, before it takes input.
  template <typename Script>
  std::int32_t ConfigureWithBoxAtOpen(Script script) {
    bool leftOpen = false;
    const std::int32_t result = Driver::RunSession(
        [&] { return configure_(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(Host()))); },
        [&] {
          HWND dialog = Driver::FindDialog(Host(), "Tobrelfin");
          ASSERT_NE(dialog, nullptr) << "the main dialog did not open";
          script(dialog);
        },
        &leftOpen);
    EXPECT_FALSE(leftOpen) << "the script left a dialog open";
    return result;
  }

  // Until the host's thread has handled everything posted to it.
  [[nodiscard]] bool Settle() const { return Driver::Settle(Host()); }

  // The driver's waits for real input, on this test's host.
  [[nodiscard]] bool Ready(HWND dialog) const { return Driver::Ready(Host(), dialog); }
  HWND Opened(HWND owner, const char* caption) const { return Driver::FindReadyDialog(Host(), owner, caption); }
  [[nodiscard]] bool RealClickSettled(HWND dialog, int id) const {
    return Driver::RealClickSettled(Host(), dialog, id);
  }
  [[nodiscard]] bool RealTypeChecked(HWND dialog, int id, const char* text) const {
    return Driver::RealTypeChecked(Host(), dialog, id, text);
  }
  [[nodiscard]] bool RealChooseByKeys(HWND dialog, int id, int index) const {
    return Driver::RealChooseByKeys(Host(), dialog, id, index);
  }

  // Ends `dialog` with its OK button; true once it is gone.
  [[nodiscard]] static bool Confirm(HWND dialog) {
    Driver::Click(dialog, IDOK);
    return Driver::WaitUntilGone(dialog);
  }

  // The configuration as the file holds it now.
  [[nodiscard]] bool Saved(ControlSetList& list) const { return list.Load(ConfigFile().c_str()); }

  // Ends the main dialog with OK and reads back what it saved: OK saves
  // before the dialog goes.
  [[nodiscard]] bool ConfirmAndReload(HWND dialog, ControlSetList& saved) const {
    return Confirm(dialog) && Saved(saved);
  }

  Driver::HostWindow host_;
  std::unique_ptr<AppDataFolder> appData_;
  PluginLibrary plugin_;
  ConfigureFunction configure_ = nullptr;
  HandleKeyFunction handleKey_ = nullptr;
};
