// Runs the plug-in's Configure as the host does, on the test's own thread and
// owned by the host window, while a script works the main dialog from the
// driver thread; and the fixture the tests of the real DLL share.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/plugin_exports.h"
#include "tests/support/appdata_folder.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/win32_support.h"
#include "tools/common/plugin_library_win32.h"

// `script(dialog)` gets the main dialog once it is open and takes real input
// (Driver::Ready); a dialog the script leaves open is ended and fails the
// test. Configure's result.
template <typename ConfigureCall, typename Script>
std::int32_t RunConfigureSession(ConfigureCall configure, HWND host, const char* caption, Script script) {
  bool leftOpen = false;
  const std::int32_t result =
      Driver::RunSession([&] { return configure(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(host))); },
                         [&] {
                           HWND dialog = Driver::FindReadyDialog(host, host, caption);
                           ASSERT_NE(dialog, nullptr) << "the main dialog did not open";
                           script(dialog);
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
  std::int32_t Configure(Script script) {
    return RunConfigureSession(configure_, Host(), "Tobrelfin", script);
  }

  Driver::HostWindow host_;
  std::unique_ptr<AppDataFolder> appData_;
  PluginLibrary plugin_;
  ConfigureFunction configure_ = nullptr;
  HandleKeyFunction handleKey_ = nullptr;
};
