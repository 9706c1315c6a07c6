// Keys from SynthesizeKeys reach a real foreground window through the real
// SendInput, in the order the records were built, and leave the key state
// the way the single-transition strokes say.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "runtime/keyboard.h"
#include "tests/support/win32_support.h"

namespace {

struct KeyMessage {
  UINT message;
  std::uint8_t key;
  bool operator==(const KeyMessage& other) const { return message == other.message && key == other.key; }
};

std::ostream& operator<<(std::ostream& out, const KeyMessage& m) {
  char key[8];
  std::snprintf(key, sizeof(key), "0x%02X", m.key);
  return out << KeyMessageName(m.message) << " " << key;
}

std::vector<KeyMessage> received;

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      received.push_back({message, static_cast<std::uint8_t>(wParam)});
      // Not to the default procedure: a lone Alt would start its menu loop.
      return 0;
    case WM_SYSCHAR:
    case WM_SYSCOMMAND:
      if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) != SC_KEYMENU) break;
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Pumps until `count` key messages have arrived (here they come within a
// millisecond or two; the timeout is a margin for a loaded machine), then a
// little longer so that extra ones would show too.
std::vector<KeyMessage> ReceiveKeys(std::size_t count) {
  PumpUntil([&] { return received.size() >= count; }, 5000);
  PumpUntil([] { return false; }, 300);
  std::vector<KeyMessage> got = received;
  received.clear();
  return got;
}

bool AsyncDown(std::uint8_t key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

Action KeyboardAction(KeyStroke stroke, std::uint8_t modifiers, std::uint8_t key) {
  Action action;
  action.Reset(ActionType::UseKeyboard);
  action.Flags = ActionEnabled;
  action.Keys = {key, modifiers, stroke};
  return action;
}

constexpr std::uint8_t Shift = VK_SHIFT, Control = VK_CONTROL, Alt = VK_MENU, KeyA = 'A', KeyB = 'B';

// One window for the whole suite: destroying a window costs Wine about two
// seconds here.
class ForegroundWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = TargetProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TobrelfinKeyTarget";
    RegisterClassA(&windowClass);
    window = CreateWindowExA(0, "TobrelfinKeyTarget", "Key target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }

  static void TearDownTestSuite() {
    if (window != nullptr) DestroyWindow(window);
    window = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    // No window manager runs, so this takes effect at once; the wait is a margin.
    ASSERT_TRUE(PumpUntil([] { return GetForegroundWindow() == window && GetFocus() == window; }, 5000))
        << "the test window never became the foreground window";
    PumpUntil([] { return false; }, 100);
    received.clear();
  }

  void TearDown() override {
    // Whatever a failed test left down goes up again, for the next test.
    for (std::uint8_t key : {Shift, Control, Alt, KeyA, KeyB}) {
      if (AsyncDown(key)) SynthesizeKeys(KeyboardAction(KeyStroke::LetUp, 0, key));
    }
    PumpUntil([] { return false; }, 100);
    received.clear();
  }

  static HWND window;
};

HWND ForegroundWindow::window = nullptr;

}  // namespace

TEST_F(ForegroundWindow, PressWithAllModifiersArrivesMirrored) {
  SynthesizeKeys(KeyboardAction(KeyStroke::Press, ModifierShift | ModifierControl | ModifierAlt, KeyA));
  const std::vector<KeyMessage> got = ReceiveKeys(8);
  for (const KeyMessage& m : got) std::printf("  received %s 0x%02X\n", KeyMessageName(m.message), m.key);
  // As Wine delivers them: with Control down none is a system key, Alt included.
  const std::vector<KeyMessage> expected = {
      {WM_KEYDOWN, Shift}, {WM_KEYDOWN, Control}, {WM_KEYDOWN, Alt},   {WM_KEYDOWN, KeyA},
      {WM_KEYUP, KeyA},    {WM_KEYUP, Alt},       {WM_KEYUP, Control}, {WM_KEYUP, Shift},
  };
  EXPECT_EQ(got, expected);
  for (std::uint8_t key : {Shift, Control, Alt, KeyA}) EXPECT_FALSE(AsyncDown(key)) << int(key);
}

TEST_F(ForegroundWindow, PressWithAltAloneArrivesAsSystemKeys) {
  SynthesizeKeys(KeyboardAction(KeyStroke::Press, ModifierAlt, KeyA));
  const std::vector<KeyMessage> got = ReceiveKeys(4);
  for (const KeyMessage& m : got) std::printf("  received %s 0x%02X\n", KeyMessageName(m.message), m.key);
  // As Wine delivers them: keys with Alt down are system keys; Alt's own
  // release, after another key, is not.
  const std::vector<KeyMessage> expected = {
      {WM_SYSKEYDOWN, Alt}, {WM_SYSKEYDOWN, KeyA}, {WM_SYSKEYUP, KeyA}, {WM_KEYUP, Alt}};
  EXPECT_EQ(got, expected);
}

TEST_F(ForegroundWindow, PressWithoutModifiersIsOneKeyDownAndUp) {
  SynthesizeKeys(KeyboardAction(KeyStroke::Press, 0, KeyA));
  const std::vector<KeyMessage> expected = {{WM_KEYDOWN, KeyA}, {WM_KEYUP, KeyA}};
  EXPECT_EQ(ReceiveKeys(2), expected);
}

TEST_F(ForegroundWindow, HoldDownThenLetUpLeavesTheKeyDownThenUp) {
  ASSERT_FALSE(AsyncDown(KeyA));
  SynthesizeKeys(KeyboardAction(KeyStroke::HoldDown, ModifierShift, KeyA));
  EXPECT_TRUE(PumpUntil([] { return AsyncDown(KeyA) && AsyncDown(Shift); }, 5000));
  const std::vector<KeyMessage> down = {{WM_KEYDOWN, Shift}, {WM_KEYDOWN, KeyA}};
  EXPECT_EQ(ReceiveKeys(2), down);
  EXPECT_TRUE(AsyncDown(KeyA)) << "the key stays down after its messages were handled";

  SynthesizeKeys(KeyboardAction(KeyStroke::LetUp, ModifierShift, KeyA));
  EXPECT_TRUE(PumpUntil([] { return !AsyncDown(KeyA) && !AsyncDown(Shift); }, 5000));
  const std::vector<KeyMessage> up = {{WM_KEYUP, Shift}, {WM_KEYUP, KeyA}};
  EXPECT_EQ(ReceiveKeys(2), up);
}

TEST_F(ForegroundWindow, PressLeavesOutAModifierThatIsHeld) {
  SynthesizeKeys(KeyboardAction(KeyStroke::HoldDown, 0, Shift));
  ASSERT_TRUE(PumpUntil([] { return AsyncDown(Shift); }, 5000));
  ReceiveKeys(1);

  SynthesizeKeys(KeyboardAction(KeyStroke::Press, ModifierShift, KeyB));
  const std::vector<KeyMessage> expected = {{WM_KEYDOWN, KeyB}, {WM_KEYUP, KeyB}};
  EXPECT_EQ(ReceiveKeys(2), expected);
  EXPECT_TRUE(AsyncDown(Shift)) << "the earlier hold is not released behind its back";
}
