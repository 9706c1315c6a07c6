// The note of a set change, with the real DLL: in remote-host, whose test
// window must keep the foreground and the focus before, during and after a
// note, get the keys typed meanwhile, and let a click on the note through to
// the window below; two presses that keep the set show nothing. The same
// checks run on the note's window made here without each of its styles,
// and must fail there, so that they are seen to catch what they guard. And
// the note's thread's life: a host that unloads the plug-in while a note
// fades lives on, keeps the code until the thread ends, and has its held
// keys let up and start-up run again at the next load; notes show whether
// the thread runs or has ended; a host that ends while a note shows ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/control_set_list.h"
#include "plugin/plugin_exports.h"
#include "runtime/note_window_win32.h"
#include "tests/support/action_builders.h"
#include "tests/support/appdata_folder.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/remote_host_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/win32_support.h"

namespace {

constexpr char NoteClass[] = "TobrelfinSetNote";
constexpr ButtonCode Play = 37;
constexpr ButtonCode Stop = 39;

// "Default" and "Media"; Play activates Media, Stop Default; notes on.
void SaveConfiguration(const std::string& path) {
  ControlSetList list;
  ASSERT_NE(list.AddNamed("Default"), nullptr);
  ASSERT_NE(list.AddNamed("Media"), nullptr);
  for (const auto& [button, set] : {std::pair<ButtonCode, int>{Play, 1}, {Stop, 0}}) {
    Action& action = list.GetItem(0)->Keys.GetEntry(button, EventPushed)->Action;
    MakeSetAction(action, set, ControlSetMode::Activate);
    action.Flags |= ActionEnabled;
  }
  list.Settings.NoteOnSetChange = true;
  ASSERT_TRUE(list.Save(path.c_str()));
}

// The window below the note: it counts the clicks that reach it, and is
// never activated by them, so that a click that passes through the note
// changes nothing of the foreground.
int clicksBelow = 0;
LRESULT CALLBACK BelowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) ++clicksBelow;
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindowBelow() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = BelowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = "TobrelfinBelowTheNote";
  RegisterClassA(&windowClass);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int height = (work.bottom - work.top) / 2;
  HWND window = CreateWindowExA(WS_EX_NOACTIVATE, windowClass.lpszClassName, "Below the note", WS_POPUP | WS_BORDER,
                                work.left, work.bottom - height, work.right - work.left, height, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  if (window != nullptr)
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return window;
}

// The foreground window and the focus and active window of its thread.
struct Front {
  HWND Foreground = nullptr;
  HWND Focus = nullptr;
  HWND Active = nullptr;
  bool operator==(const Front& other) const {
    return Foreground == other.Foreground && Focus == other.Focus && Active == other.Active;
  }
};
Front FrontNow(HWND window) {
  Front front;
  front.Foreground = GetForegroundWindow();
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) {
    front.Focus = info.hwndFocus;
    front.Active = info.hwndActive;
  }
  return front;
}

// The checks, each true when what it guards holds.
class Checks {
 public:
  explicit Checks(RemoteHostDriver::RemoteHostProcess& remote) : remote_(remote) {}

  // The test window has the foreground and the focus it had before.
  bool FrontKept(const Front& before) const { return FrontNow(remote_.Window()) == before; }

  // Keys typed now reach the test window: `letters` in lower case, each
  // told as a WM_CHAR by remote-host.
  bool KeysReachTheTestWindow(const char* letters) {
    const std::string output = remote_.Output();
    for (const char* c = letters; *c != '\0'; ++c) {
      INPUT keys[2] = {};
      for (int i = 0; i < 2; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = static_cast<WORD>(*c - 'a' + 'A');
        keys[i].ki.dwFlags = i == 1 ? KEYEVENTF_KEYUP : 0;
      }
      SendInput(2, keys, sizeof(INPUT));
    }
    return PumpUntil(
        [&] {
          for (const char* c = letters; *c != '\0'; ++c)
            if (RemoteHostDriver::Count(remote_.Output(), std::string("WM_CHAR '") + *c + "'") <=
                RemoteHostDriver::Count(output, std::string("WM_CHAR '") + *c + "'"))
              return false;
          return true;
        },
        2000);
  }

  // A click on the middle of `note` reaches the window below it.
  bool ClickPassesThrough(HWND note) {
    RECT area;
    if (!GetWindowRect(note, &area)) return false;
    const int before = clicksBelow;
    SetCursorPos((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    PumpFor(100);
    RemoteHostDriver::LeftButton(true);
    PumpFor(50);
    RemoteHostDriver::LeftButton(false);
    return PumpUntil([&] { return clicksBelow > before; }, 1500);
  }

 private:
  RemoteHostDriver::RemoteHostProcess& remote_;
};

HWND VisibleNote(DWORD process) { return RemoteHostDriver::FindProcessWindow(process, NoteClass); }

TEST(SetNote, KeepsTheFocusTheKeysAndTheClicksWhereTheyWereAndItsChecksCatchEachMissingStyle) {
  TempFolder work;
  ASSERT_TRUE(work.Made());
  const std::string folder = work.Path();
  ASSERT_NO_FATAL_FAILURE(SaveConfiguration(folder + "\\Tobrelfin.cfg"));
  // A pause first, to see the test window in front before any note; after
  // the last note a long one, for the checks of the windows made here.
  const std::string script = folder + "\\presses.txt";
  ASSERT_TRUE(WriteText(script,
                        "wait 1500\npress Play\nwait 4000\npress Play\nwait 1500\npress Stop\nwait 4000\n"
                        "echo controls\nwait 20000\n"));
  HWND below = MakeWindowBelow();
  ASSERT_NE(below, nullptr);
  RemoteHostDriver::RemoteHostProcess remote(folder);
  ASSERT_TRUE(remote.Start(WindowsPath(TOBRELFIN_REMOTE_HOST_PATH),
                           "--explain --plugin \"" + WindowsPath(TOBRELFIN_DLL_PATH) + "\" --appdata \"" + folder +
                               "\" --script \"" + script + "\""));
  ASSERT_TRUE(remote.WaitForOutput("wait 1500 ms", 1, 15000)) << remote.Errors();
  HWND testWindow = RemoteHostDriver::FindProcessWindow(remote.ProcessId(), "TobrelfinRemoteHostWindow");
  if (testWindow == nullptr) testWindow = GetForegroundWindow();
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == testWindow; }, 3000));
  const Front before = FrontNow(testWindow);
  ASSERT_NE(before.Focus, nullptr);
  Checks checks(remote);

  // The note of "Media": shown without a change of the foreground or focus.
  HWND note = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (note = VisibleNote(remote.ProcessId())) != nullptr; }, 5000)) << remote.Output();
  const DWORD shown = GetTickCount();
  EXPECT_TRUE(checks.FrontKept(before));
  EXPECT_EQ(GetWindowLongA(note, GWL_EXSTYLE) & NoteWindowStyles, static_cast<LONG>(NoteWindowStyles));
  Driver::Screenshot(GetDesktopWindow(), "set_note");
  EXPECT_TRUE(checks.KeysReachTheTestWindow("abc")) << remote.Output();
  EXPECT_TRUE(checks.ClickPassesThrough(note));
  EXPECT_TRUE(checks.FrontKept(before));
  // Gone within 3 s, and the front as it was.
  ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(note); }, 5000));
  EXPECT_LE(GetTickCount() - shown, 3300u) << "about 1.5 s and a fade";
  EXPECT_TRUE(checks.FrontKept(before));

  // Play again keeps the set: no note. Stop changes it: a note again (in a
  // window of a new thread, when the first has ended meanwhile).
  ASSERT_TRUE(remote.WaitForOutput("Play Pushed", 2, 10000));
  EXPECT_FALSE(PumpUntil([&] { return VisibleNote(remote.ProcessId()) != nullptr; }, 1000))
      << "a note for the same set";
  ASSERT_TRUE(remote.WaitForOutput("Stop Pushed", 1, 10000));
  EXPECT_TRUE(PumpUntil([&] { return VisibleNote(remote.ProcessId()) != nullptr; }, 3000))
      << "no note for the set change";
  EXPECT_TRUE(checks.FrontKept(before));

  // The same window here without WS_EX_NOACTIVATE takes the foreground and
  // the keys; without WS_EX_TRANSPARENT it keeps the click.
  ASSERT_TRUE(remote.WaitForOutput("controls", 1, 15000));
  ASSERT_TRUE(PumpUntil([&] { return VisibleNote(remote.ProcessId()) == nullptr; }, 5000));
  {
    HWND control = CreateNoteWindow(GetModuleHandleA(nullptr), NoteWindowStyles & ~WS_EX_NOACTIVATE);
    ASSERT_NE(control, nullptr);
    ShowNoteText(control, L"Without WS_EX_NOACTIVATE", 3000);
    PumpFor(300);
    EXPECT_FALSE(checks.FrontKept(before)) << "the check did not see the foreground or focus taken";
    EXPECT_FALSE(checks.KeysReachTheTestWindow("de")) << "the check did not see the keys lost";
    DestroyWindow(control);
    ASSERT_TRUE(PumpToFront(testWindow));
  }
  {
    HWND control = CreateNoteWindow(GetModuleHandleA(nullptr), NoteWindowStyles & ~WS_EX_TRANSPARENT);
    ASSERT_NE(control, nullptr);
    ShowNoteText(control, L"Without WS_EX_TRANSPARENT", 3000);
    PumpFor(300);
    EXPECT_FALSE(checks.ClickPassesThrough(control)) << "the check did not see the click kept";
    DestroyWindow(control);
  }
  EXPECT_EQ(remote.WaitForExit(40000), 0u) << remote.Errors();

  const std::string output = remote.Output();
  EXPECT_EQ(RemoteHostDriver::Count(output, "Note shown: \"Media\""), 1u) << output;
  EXPECT_EQ(RemoteHostDriver::Count(output, "No note: the set stays the same"), 1u) << output;
  EXPECT_EQ(RemoteHostDriver::Count(output, "Note shown: \"Default\""), 1u) << output;
  DestroyWindow(below);
}

// The test is the host from here on, with the DLL loaded into this process.
// Its note's thread holds the module from the first note until it has
// faded and nothing has come for a while (2 s), then gives it back: the
// fade's 600 ms after the note's time, with room for a loaded machine.
constexpr DWORD ThreadEndsWithin = 600 + 2000 + 3000;
constexpr ButtonCode HoldShift = 8;  // in "Media": Shift held down
constexpr ButtonCode Five = 5;       // mapped only in the changed file

bool Mapped() { return GetModuleHandleA("Tobrelfin.dll") != nullptr; }

// The test's window in front, which the keys the plug-in sends reach.
std::vector<std::pair<UINT, WPARAM>> keysSeen;
LRESULT CALLBACK KeysProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_KEYUP) keysSeen.emplace_back(message, wParam);
  return DefWindowProcA(window, message, wParam, lParam);
}
HWND MakeKeysWindow() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = KeysProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "TobrelfinKeysOfTheNoteTest";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, windowClass.lpszClassName, "Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200,
                         nullptr, nullptr, windowClass.hInstance, nullptr);
}
bool KeySeen(UINT message, WPARAM key) {
  for (const auto& seen : keysSeen)
    if (seen.first == message && seen.second == key) return true;
  return false;
}

// The configuration of SaveConfiguration, with Shift held down by a button
// of "Media", its notes `durationMs` long, and with `five`, the Pushed
// entry of button 5 of "Default" mapped.
void SaveWithHeldKey(const std::string& path, std::uint32_t durationMs, bool five) {
  ASSERT_NO_FATAL_FAILURE(SaveConfiguration(path));
  ControlSetList list;
  ASSERT_TRUE(list.Load(path.c_str()));
  Action& hold = list.GetItem(1)->Keys.GetEntry(HoldShift, EventPushed)->Action;
  hold.Reset(ActionType::UseKeyboard);
  hold.Keys.VirtualKey = VK_SHIFT;
  hold.Keys.Stroke = KeyStroke::HoldDown;
  hold.Flags |= ActionEnabled;
  if (five) list.GetItem(0)->Keys.GetEntry(Five, EventPushed)->Action.Flags |= ActionEnabled;
  list.Settings.NoteDurationMs = durationMs;
  ASSERT_TRUE(list.Save(path.c_str()));
}

HandleKeyFunction HandleKeyOf(HMODULE module) {
  return reinterpret_cast<HandleKeyFunction>(reinterpret_cast<void (*)()>(GetProcAddress(module, "HandleKey")));
}

// The host unloads the plug-in while the note fades, with a key the plug-in
// holds down: the host lives on, and the code stays until the note's thread
// has ended; its release of the module is the last, which lets the key up.
// A load after that runs start-up again and reads the file as it is then.
TEST(SetNote, AnUnloadWhileANoteFadesWaitsForItsThreadWhichLetsHeldKeysUpAndALoadReadsTheFileAgain) {
  AppDataFolder appData;
  ASSERT_TRUE(appData.Made());
  ASSERT_NO_FATAL_FAILURE(SaveWithHeldKey(appData.ConfigFile(), 1500, false));
  keysSeen.clear();
  HWND keys = MakeKeysWindow();
  ASSERT_NE(keys, nullptr);
  ASSERT_TRUE(PumpToFront(keys));
  ASSERT_FALSE(Mapped());
  HMODULE module = LoadLibraryA(WindowsPath(TOBRELFIN_DLL_PATH).c_str());
  ASSERT_NE(module, nullptr);
  HandleKeyFunction handleKey = HandleKeyOf(module);
  ASSERT_NE(handleKey, nullptr);
  EXPECT_EQ(handleKey(0, Five, EventPushed), 0u) << "unmapped in the file read";
  EXPECT_EQ(handleKey(0, Play, EventPushed), 1u);  // to "Media": a note
  HWND note = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (note = VisibleNote(GetCurrentProcessId())) != nullptr; }, 5000));
  EXPECT_EQ(handleKey(0, HoldShift, EventPushed), 1u);
  // What the window got tells the key's state: Wine's asynchronous state of
  // an injected key follows the X server's, which may not have it down.
  ASSERT_TRUE(PumpUntil([] { return KeySeen(WM_KEYDOWN, VK_SHIFT); }, 3000)) << "Shift went down";
  PumpFor(1700);  // into the fade
  ASSERT_TRUE(IsWindowVisible(note));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(Mapped()) << "the note's thread holds the module while the note fades";
  PumpFor(200);
  EXPECT_FALSE(KeySeen(WM_KEYUP, VK_SHIFT)) << "let up before the module went";
  EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(note); }, 3000)) << "the fade ended";
  EXPECT_TRUE(PumpUntil([] { return !Mapped(); }, ThreadEndsWithin)) << "the note's thread never gave the module back";
  EXPECT_FALSE(IsWindow(note)) << "the thread's window outlived it";
  EXPECT_TRUE(PumpUntil([] { return KeySeen(WM_KEYUP, VK_SHIFT); }, 3000)) << "Shift was not let up at the unload";

  // Loaded again: start-up runs and reads the file changed meanwhile.
  ASSERT_NO_FATAL_FAILURE(SaveWithHeldKey(appData.ConfigFile(), 1500, true));
  module = LoadLibraryA(WindowsPath(TOBRELFIN_DLL_PATH).c_str());
  ASSERT_NE(module, nullptr);
  handleKey = HandleKeyOf(module);
  ASSERT_NE(handleKey, nullptr);
  EXPECT_EQ(handleKey(0, Five, EventPushed), 1u) << "start-up did not run again";
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(Mapped()) << "no note, no thread: unloaded at once";
  DestroyWindow(keys);
}

// Notes that come in a row share the thread; once it has ended the next
// note starts a new one. Set changes around the moment it ends (2 s after
// the fade) each show their note, whichever thread takes it.
TEST(SetNote, EveryNoteShowsWhileItsThreadRunsAndAfterItHasEnded) {
  AppDataFolder appData;
  ASSERT_TRUE(appData.Made());
  ASSERT_NO_FATAL_FAILURE(SaveWithHeldKey(appData.ConfigFile(), 500, false));
  HMODULE module = LoadLibraryA(WindowsPath(TOBRELFIN_DLL_PATH).c_str());
  ASSERT_NE(module, nullptr);
  HandleKeyFunction handleKey = HandleKeyOf(module);
  ASSERT_NE(handleKey, nullptr);
  const DWORD self = GetCurrentProcessId();
  bool media = false;
  auto changeSet = [&] {
    media = !media;
    EXPECT_EQ(handleKey(0, media ? Play : Stop, EventPushed), 1u);
  };

  changeSet();
  HWND first = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (first = VisibleNote(self)) != nullptr; }, 3000));
  PumpFor(200);
  changeSet();  // while it shows: the same thread, the same window
  PumpFor(100);
  EXPECT_EQ(VisibleNote(self), first);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(first); }, 500 + ThreadEndsWithin)) << "the thread never ended";

  // Around the thread's end: 1.8 to 2.25 s after the fade, the note shown
  // each time.
  for (const DWORD after : {1800u, 1950u, 2050u, 2250u}) {
    SCOPED_TRACE(after);
    changeSet();
    HWND note = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (note = VisibleNote(self)) != nullptr; }, 3000)) << "no note";
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(note); }, 3000));
    PumpFor(after);
  }
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(PumpUntil([] { return !Mapped(); }, 500 + ThreadEndsWithin));
}

// A host that ends while a note shows ends at once: the process's end takes
// the note's thread with it, and nothing waits for it (the note would show
// for 5 s, and its thread stay 2.6 s more).
TEST(SetNote, AHostThatEndsWhileANoteShowsEndsAtOnce) {
  TempFolder work;
  ASSERT_TRUE(work.Made());
  const std::string folder = work.Path();
  ASSERT_NO_FATAL_FAILURE(SaveWithHeldKey(folder + "\\Tobrelfin.cfg", 5000, false));
  const std::string script = folder + "\\presses.txt";
  ASSERT_TRUE(WriteText(script, "press Play\nwait 500\n"));
  RemoteHostDriver::RemoteHostProcess remote(folder);
  ASSERT_TRUE(remote.Start(WindowsPath(TOBRELFIN_REMOTE_HOST_PATH),
                           "--explain --plugin \"" + WindowsPath(TOBRELFIN_DLL_PATH) + "\" --appdata \"" + folder +
                               "\" --script \"" + script + "\""));
  ASSERT_TRUE(PumpUntil([&] { return VisibleNote(remote.ProcessId()) != nullptr; }, 15000)) << remote.Output();
  const DWORD shown = GetTickCount();
  EXPECT_EQ(remote.WaitForExit(15000), 0u) << remote.Errors();
  EXPECT_LT(GetTickCount() - shown, 4000u) << "the end waited for the note";
  EXPECT_EQ(RemoteHostDriver::Count(remote.Output(), "Note shown: \"Media\""), 1u) << remote.Output();
}

}  // namespace
