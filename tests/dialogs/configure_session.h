// Runs the plug-in's Configure as the host does, on the test's own thread and
// owned by the host window, while a script works the main dialog from the
// driver thread.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/dialog_driver.h"

// `script(dialog)` gets the main dialog once it is open; a dialog the script
// leaves open is ended and fails the test. Configure's result.
template <typename ConfigureCall, typename Script>
std::int32_t RunConfigureSession(ConfigureCall configure, HWND host, const char* caption, Script script) {
  bool leftOpen = false;
  const std::int32_t result = Driver::RunSession(
      [&] { return configure(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(host))); },
      [&] {
        HWND dialog = Driver::FindDialog(host, caption);
        ASSERT_NE(dialog, nullptr) << "the main dialog did not open";
        script(dialog);
      },
      &leftOpen);
  EXPECT_FALSE(leftOpen) << "the script left a dialog open";
  return result;
}
