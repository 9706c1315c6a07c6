// Tobrelfin.dll as a host sees it: loaded with LoadLibraryA, its exports found
// by name, its configuration read from the folder "AppData" names. Each test
// points "AppData" at a fresh temporary folder, writes the configuration with
// the project's own ControlSetList::Save, loads the DLL and watches what
// really happens on the desktop: posted messages, typed keys, started
// programs, the control set chosen from the foreground process.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/control_set_list.h"
#include "model/owned_string.h"
#include "plugin/plugin_exports.h"
#include "resources/resource.h"
#include "tests/support/appdata_folder.h"
#include "tests/support/win32_support.h"
#include "tests/support/window_helper_process.h"

namespace {

// What Configure gives while the resources hold no main dialog: the failure
// value of DialogBoxParamA.
constexpr std::int32_t ConfigureWithoutMainDialog = -1;
constexpr DWORD WaitMilliseconds = 15000;

const std::string& DllPath() {
  static const std::string path = WindowsPath(TOBRELFIN_DLL_PATH);
  return path;
}

std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
  return wide;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A message that reached one of the test's own windows.
struct Received {
  HWND Window;
  UINT Message;
  WPARAM WParam;
  LPARAM LParam;
};
std::vector<Received> received;

LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_APP || IsKeyDownOrUp(message)) {
    received.push_back({window, message, wParam, lParam});
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateRecordingWindow(HWND owner) {
  static const ATOM windowClass = [] {
    WNDCLASSA c = {};
    c.lpfnWndProc = RecordingWindowProc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "TobrelfinTestWindow";
    return RegisterClassA(&c);
  }();
  HWND window = CreateWindowExA(0, MAKEINTATOM(windowClass), "Tobrelfin test window", WS_OVERLAPPEDWINDOW, 50, 50, 320,
                                240, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window != nullptr) ShowWindow(window, SW_SHOW);
  return window;
}

// Top-level windows of this process that record what they receive. They
// live as long as the process: Wine without a window manager spends two
// seconds destroying a shown window.
struct TestWindows {
  HWND Plain;
  HWND Owner;
  HWND Owned;  // owned by Owner
};
const TestWindows& Windows() {
  static const TestWindows windows = [] {
    TestWindows w;
    w.Plain = CreateRecordingWindow(nullptr);
    w.Owner = CreateRecordingWindow(nullptr);
    w.Owned = CreateRecordingWindow(w.Owner);
    return w;
  }();
  return windows;
}

// The entry of `button` and `event` in set `set`, enabled, of a new type.
Action& MapKey(ControlSetList& list, int set, ButtonCode button, ButtonEvent event, ActionType type) {
  KeyMapEntry* entry = list.GetItem(set)->Keys.GetEntry(button, event);
  entry->Action.Reset(type);
  entry->Action.Flags |= ActionEnabled;
  return entry->Action;
}

void MapWindowMessage(ControlSetList& list, int set, ButtonCode button, ButtonEvent event, WindowTarget target,
                      UINT message, std::uint32_t wParam, std::int32_t lParam) {
  Action& action = MapKey(list, set, button, event, ActionType::WindowMessage);
  action.Window.Target = target;
  action.Window.Message = message;
  action.Window.WParam = wParam;
  action.Window.LParam = lParam;
}

// Posts a WM_COMMAND IDCANCEL to every dialog of this process.
BOOL CALLBACK CancelOwnDialog(HWND window, LPARAM) {
  char className[16] = {};
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && GetClassNameA(window, className, sizeof className) > 0 &&
      std::string(className) == "#32770")
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

class PluginDll : public ::testing::Test {
 protected:
  void SetUp() override {
    received.clear();
    appData_.reset(new AppDataFolder);
    ASSERT_TRUE(appData_->Made());
    folder_ = appData_->Path();
  }

  void TearDown() override {
    Unload();  // before the folder goes
    appData_.reset();
  }

  std::string ConfigFile() const { return appData_->ConfigFile(); }

  // Saves `list` as the configuration the next Load reads.
  void Save(const ControlSetList& list) { ASSERT_TRUE(list.Save(ConfigFile().c_str())); }

  void Load() {
    ASSERT_EQ(nullptr, GetModuleHandleA("Tobrelfin.dll")) << "a previous load is still mapped";
    module_ = LoadLibraryA(DllPath().c_str());
    ASSERT_NE(nullptr, module_) << DllPath() << ": error " << GetLastError();
    handleKey_ = ExportAs<HandleKeyFunction>("HandleKey");
    ASSERT_NE(nullptr, handleKey_);
  }

  // Unloads for real, so that the next Load runs start-up again.
  void Unload() {
    if (module_ == nullptr) return;
    EXPECT_TRUE(FreeLibrary(module_));
    module_ = nullptr;
    handleKey_ = nullptr;
    EXPECT_EQ(nullptr, GetModuleHandleA("Tobrelfin.dll"));
  }

  FARPROC Export(const char* name) const { return GetProcAddress(module_, name); }
  // An export as the function type the host calls it through.
  template <typename Function>
  Function ExportAs(const char* name) const {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(Export(name)));
  }

  std::uint32_t Key(std::uint32_t button, std::uint32_t event) { return handleKey_(0, button, event); }

  std::unique_ptr<AppDataFolder> appData_;
  std::string folder_;
  HMODULE module_ = nullptr;
  HandleKeyFunction handleKey_ = nullptr;
};

TEST_F(PluginDll, ExportsAnswerByNameWithTheirConstants) {
  ASSERT_NO_FATAL_FAILURE(Load());
  const char* const names[] = {"HandleKey",     "Configure",         "WhatKeysDoYouWant",
                               "AreYouInFocus", "UseWhenNotInFocus", "EnumerateProgrammableFunction"};
  for (const char* name : names) EXPECT_NE(nullptr, Export(name)) << name;

  EXPECT_EQ(Export("AreYouInFocus"), Export("UseWhenNotInFocus"));
  EXPECT_EQ(1u, ExportAs<QueryFunction>("AreYouInFocus")());
  EXPECT_EQ(0x1FFFFDu, ExportAs<QueryFunction>("WhatKeysDoYouWant")());
  EXPECT_EQ(0u, ExportAs<QueryFunction>("EnumerateProgrammableFunction")());

  auto configure = ExportAs<ConfigureFunction>("Configure");
  ASSERT_NE(nullptr, configure);
  if (FindResourceA(module_, MAKEINTRESOURCEA(IDD_MAIN), RT_DIALOG) == nullptr) {
    EXPECT_EQ(ConfigureWithoutMainDialog, configure(0));
  } else {
    // With the main dialog in place: Cancel ends it with 0 and saves nothing.
    std::atomic<bool> done{false};
    std::thread closer([&done] {
      while (!done) {
        EnumWindows(CancelOwnDialog, 0);
        Sleep(100);
      }
    });
    const std::int32_t result = configure(0);
    done = true;
    closer.join();
    EXPECT_EQ(0, result);
    EXPECT_FALSE(FileExists(ConfigFile()));
  }
}

// The export for tools, through the real DLL and its calling convention:
// the press it explains is the last one the host handed over.
TEST_F(PluginDll, ExplainLastEventTellsTheLastPressWithinTheBufferGiven) {
  ASSERT_NO_FATAL_FAILURE(Load());
  auto explain = ExportAs<ExplainFunction>("ExplainLastEvent");
  ASSERT_NE(nullptr, explain);
  char text[512];
  EXPECT_EQ(27u, explain(text, sizeof text));
  EXPECT_STREQ("No button event to explain\n", text);

  EXPECT_EQ(0u, Key(37, 2));
  const std::string expected =
      "\"Play\" \"Held\": passed on\n"
      "Key map of set 0 \"Default\": \"Play\" \"Held\" has no action\n"
      "not handled in \"Default\": passed on to the host\n";
  EXPECT_EQ(expected.size(), explain(text, sizeof text));
  EXPECT_EQ(expected, text);
  char cut[6] = "xxxxx";
  EXPECT_EQ(expected.size(), explain(cut, 4));
  EXPECT_STREQ("\"Pl", cut);
}

// The other export for tools: what a button does in the active set, here
// the "Default" set that start-up makes without a file, where nothing runs.
TEST_F(PluginDll, DescribeButtonTellsTheActiveSetWithinTheBufferGiven) {
  ASSERT_NO_FATAL_FAILURE(Load());
  auto describe = ExportAs<DescribeButtonFunction>("DescribeButton");
  ASSERT_NE(nullptr, describe);
  char text[64];
  EXPECT_EQ(16u, describe(37, text, sizeof text));
  EXPECT_STREQ("set 0 \"Default\"\n", text);
  char cut[6] = "xxxxx";
  EXPECT_EQ(16u, describe(37, cut, 4));
  EXPECT_STREQ("set", cut);
  EXPECT_EQ(0u, describe(60, text, sizeof text));  // no such button
  EXPECT_STREQ("", text);
}

TEST_F(PluginDll, WithoutAUsableFileTheDefaultSetLeavesEveryEventToTheHost) {
  enum class Kind { Absent, Bytes, Folder };
  struct Case {
    const char* Name;
    Kind What;
    std::string Bytes;
  };
  const Case cases[] = {
      {"no file", Kind::Absent, ""},
      {"an empty file", Kind::Bytes, ""},
      {"an unknown version", Kind::Bytes, std::string("\xFF\x01\x00\x00\x00garbage", 12)},
      {"a folder in its place", Kind::Folder, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.What == Kind::Bytes) {
      std::FILE* file = std::fopen(ConfigFile().c_str(), "wb");
      ASSERT_NE(nullptr, file);
      std::fwrite(c.Bytes.data(), 1, c.Bytes.size(), file);
      std::fclose(file);
    } else if (c.What == Kind::Folder) {
      ASSERT_TRUE(CreateDirectoryA(ConfigFile().c_str(), nullptr));
    }

    ASSERT_NO_FATAL_FAILURE(Load());
    for (std::uint32_t button = 0; button < ButtonCount; ++button)
      for (std::uint32_t event = 0; event < EventCount; ++event)
        EXPECT_EQ(0u, Key(button, event)) << button << "/" << event;
    // Odd values from a host: out-of-range buttons and events, high bits set.
    const std::uint32_t odd[][2] = {{60, 1}, {255, 0}, {0xFFFFFFFF, 0xFFFFFFFF}, {3, 3}, {3, 0x10001}, {0x103, 1}};
    for (const auto& event : odd) EXPECT_EQ(0u, Key(event[0], event[1])) << event[0] << "/" << event[1];
    EXPECT_EQ(0u, handleKey_(0xFFFFFFFF, 7, 1));
    Unload();

    // What was there is left as it was.
    std::string after;
    switch (c.What) {
      case Kind::Absent:
        EXPECT_FALSE(FileExists(ConfigFile()));
        break;
      case Kind::Bytes:
        ASSERT_TRUE(ReadWholeFile(ConfigFile(), after));
        EXPECT_EQ(c.Bytes, after);
        DeleteFileA(ConfigFile().c_str());
        break;
      case Kind::Folder:
        EXPECT_TRUE(GetFileAttributesA(ConfigFile().c_str()) & FILE_ATTRIBUTE_DIRECTORY);
        RemoveDirectoryA(ConfigFile().c_str());
        break;
    }
  }
}

TEST_F(PluginDll, AnAppDataPathTooLongForTheFileNameStillLoads) {
  // No room for the file name: the plug-in runs with the "Default" set alone.
  const std::string longValue = folder_ + "\\" + std::string(300, 'x');
  ASSERT_TRUE(SetEnvironmentVariableA("AppData", longValue.c_str()));

  ASSERT_NO_FATAL_FAILURE(Load());
  EXPECT_EQ(0u, Key(4, EventReleased));
  EXPECT_EQ(1u, ExportAs<QueryFunction>("AreYouInFocus")());
}

// A profile folder whose name the ANSI code page cannot hold (a Japanese
// user name on a Western system): the plug-in reads "AppData" and opens its
// file with the wide calls, so the file there is found.
TEST_F(PluginDll, ReadsItsFileFromAFolderTheCodePageCannotName) {
  for (const char* name : {"\xE6\x97\xA5\xE6\x9C\xAC", "J\xC3\xBCrgen"}) {  // 日本, Jürgen
    SCOPED_TRACE(name);
    const std::string folder = folder_ + "\\" + name;  // UTF-8
    ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
    ControlSetList list;
    ASSERT_NE(nullptr, list.AddNamed("Default"));
    MapKey(list, 0, 52, EventPushed, ActionType::UseMouse);  // Power: consumed, does nothing
    ASSERT_TRUE(list.Save((folder + "\\Tobrelfin.cfg").c_str()));
    ASSERT_TRUE(SetEnvironmentVariableW(L"AppData", Wide(folder).c_str()));

    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_EQ(1u, Key(52, EventPushed)) << "the mapping of the file in " << name;
    EXPECT_EQ(0u, Key(51, EventPushed));
    Unload();
  }
}

TEST_F(PluginDll, WindowMessageReachesTheForegroundWindowOrItsOwner) {
  ControlSetList list;
  ASSERT_NE(nullptr, list.AddNamed("Default"));
  MapWindowMessage(list, 0, 5, EventPushed, WindowTarget::FocusWindow, WM_APP + 1, 0xDEADBEEF, -2);
  ASSERT_NO_FATAL_FAILURE(Save(list));
  ASSERT_NO_FATAL_FAILURE(Load());

  for (bool owned : {false, true}) {
    SCOPED_TRACE(owned ? "foreground window with an owner" : "foreground window without an owner");
    received.clear();
    const HWND foreground = owned ? Windows().Owned : Windows().Plain;
    const HWND expected = owned ? Windows().Owner : Windows().Plain;
    ASSERT_NE(nullptr, foreground);
    ASSERT_EQ(owned ? Windows().Owner : nullptr, GetWindow(foreground, GW_OWNER));
    ASSERT_TRUE(PumpToFront(foreground));

    EXPECT_EQ(1u, Key(5, EventPushed));
    // A sent message would have reached the window procedure inside Key.
    EXPECT_TRUE(received.empty()) << "the message was sent, not posted";
    ASSERT_TRUE(PumpUntil([] { return !received.empty(); })) << "no message arrived";
    PumpFor(200);
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ(expected, received[0].Window);
    EXPECT_EQ(static_cast<UINT>(WM_APP + 1), received[0].Message);
    EXPECT_EQ(0xDEADBEEFu, static_cast<std::uint32_t>(received[0].WParam));
    EXPECT_EQ(-2, static_cast<std::int32_t>(received[0].LParam));
  }
}

TEST_F(PluginDll, ASequenceFromTheFileRunsOnTheRealClock) {
  ControlSetList list;
  ASSERT_NE(nullptr, list.AddNamed("Default"));
  Sequence* sequence = list.GetItem(0)->Sequences.Append();
  ASSERT_NE(nullptr, sequence);
  const ButtonCode buttons[] = {20, 21};
  ASSERT_TRUE(sequence->SetButtons(buttons, 2));
  sequence->Action.Reset(ActionType::WindowMessage);
  sequence->Action.Flags |= ActionEnabled;
  sequence->Action.Window.Target = WindowTarget::FocusWindow;
  sequence->Action.Window.Message = WM_APP + 2;
  sequence->Action.Window.WParam = 21;
  list.GetItem(0)->Sequences.Suppress = SuppressMode::OnPartial;
  ASSERT_NO_FATAL_FAILURE(Save(list));
  ASSERT_NO_FATAL_FAILURE(Load());

  ASSERT_TRUE(PumpToFront(Windows().Plain));
  EXPECT_EQ(1u, Key(20, EventPushed));  // the start of the sequence is held back from the host
  PumpFor(100);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(1u, Key(21, EventPushed));
  EXPECT_TRUE(received.empty()) << "the message was sent, not posted";
  ASSERT_TRUE(PumpUntil([] { return !received.empty(); })) << "the completed sequence posted nothing";
  EXPECT_EQ(static_cast<UINT>(WM_APP + 2), received[0].Message);
  EXPECT_EQ(21u, received[0].WParam);
  // Released and Held events never reach the sequences.
  EXPECT_EQ(0u, Key(20, EventReleased));
}

TEST_F(PluginDll, UseKeyboardKeysReachTheForegroundWindowInOrder) {
  ControlSetList list;
  ASSERT_NE(nullptr, list.AddNamed("Default"));
  Action& action = MapKey(list, 0, 8, EventReleased, ActionType::UseKeyboard);
  action.Keys.VirtualKey = 'A';
  action.Keys.Modifiers = ModifierShift | ModifierControl;
  action.Keys.Stroke = KeyStroke::Press;
  ASSERT_NO_FATAL_FAILURE(Save(list));
  ASSERT_NO_FATAL_FAILURE(Load());

  const HWND window = Windows().Plain;
  ASSERT_TRUE(PumpToFront(window));
  received.clear();
  EXPECT_EQ(1u, Key(8, EventReleased));
  ASSERT_TRUE(PumpUntil([] { return received.size() >= 6; })) << received.size() << " key messages arrived";
  PumpFor(200);

  const std::pair<UINT, WPARAM> expected[] = {{WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'A'},
                                              {WM_KEYUP, 'A'},        {WM_KEYUP, VK_CONTROL},   {WM_KEYUP, VK_SHIFT}};
  ASSERT_EQ(6u, received.size());
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(window, received[i].Window) << i;
    EXPECT_EQ(expected[i].first, received[i].Message) << i;
    EXPECT_EQ(expected[i].second, received[i].WParam) << i;
  }
}

// Keys the DLL holds down ("Hold down") come up when the set changes and
// when the host frees the DLL, each time in one SendInput: the window in
// front sees every key go down and up again, and the system holds none.
TEST_F(PluginDll, KeysHeldDownGoUpAtASetChangeAndWhenTheDllIsFreed) {
  ControlSetList list;
  ASSERT_NE(nullptr, list.AddNamed("Default"));
  ASSERT_NE(nullptr, list.AddNamed("Second"));
  list.Current = 1;
  auto holdDown = [&](int set, std::uint8_t key, std::uint8_t modifiers) {
    Action& action = MapKey(list, set, 8, EventPushed, ActionType::UseKeyboard);
    action.Keys.VirtualKey = key;
    action.Keys.Modifiers = modifiers;
    action.Keys.Stroke = KeyStroke::HoldDown;
  };
  holdDown(1, 'A', ModifierShift);
  holdDown(0, 'B', ModifierControl);
  MapKey(list, 1, 9, EventPushed, ActionType::ControlSetAction).Set.SetIndex = 0;
  ASSERT_NO_FATAL_FAILURE(Save(list));
  ASSERT_NO_FATAL_FAILURE(Load());

  const HWND window = Windows().Plain;
  ASSERT_TRUE(PumpToFront(window));
  auto expectKeys = [&](const std::vector<std::pair<UINT, WPARAM>>& expected) {
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= expected.size(); })) << received.size() << " arrived";
    PumpFor(200);
    ASSERT_EQ(expected.size(), received.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(expected[i].first, received[i].Message) << i;
      EXPECT_EQ(expected[i].second, received[i].WParam) << i;
    }
    received.clear();
  };
  received.clear();
  EXPECT_EQ(1u, Key(8, EventPushed));
  ASSERT_NO_FATAL_FAILURE(expectKeys({{WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'A'}}));
  EXPECT_NE(0, GetAsyncKeyState(VK_SHIFT) & 0x8000);
  EXPECT_EQ(1u, Key(9, EventPushed));  // to "Default"
  ASSERT_NO_FATAL_FAILURE(expectKeys({{WM_KEYUP, 'A'}, {WM_KEYUP, VK_SHIFT}}));
  EXPECT_EQ(0, GetAsyncKeyState(VK_SHIFT) & 0x8000);
  EXPECT_EQ(0, GetAsyncKeyState('A') & 0x8000);

  EXPECT_EQ(1u, Key(8, EventPushed));
  ASSERT_NO_FATAL_FAILURE(expectKeys({{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'B'}}));
  Unload();
  ASSERT_NO_FATAL_FAILURE(expectKeys({{WM_KEYUP, 'B'}, {WM_KEYUP, VK_CONTROL}}));
  EXPECT_EQ(0, GetAsyncKeyState(VK_CONTROL) & 0x8000);
}

TEST_F(PluginDll, RunProgramStartsTheProgramWithItsParametersInItsDirectory) {
  const std::string work = folder_ + "\\work folder";
  ASSERT_TRUE(CreateDirectoryA(work.c_str(), nullptr));
  ControlSetList list;
  ASSERT_NE(nullptr, list.AddNamed("Default"));
  Action& action = MapKey(list, 0, 12, EventHeld, ActionType::RunProgram);
  ASSERT_TRUE(DuplicateString(WindowsPath(TOBRELFIN_MARKER_HELPER_PATH).c_str(), &action.Run.Program));
  ASSERT_TRUE(DuplicateString("first \"two words\"", &action.Run.Parameters));
  ASSERT_TRUE(DuplicateString(work.c_str(), &action.Run.Directory));
  action.Run.ShowCommand = SW_SHOWMINNOACTIVE;
  ASSERT_NO_FATAL_FAILURE(Save(list));
  ASSERT_NO_FATAL_FAILURE(Load());

  EXPECT_EQ(1u, Key(12, EventHeld));
  std::string marker;
  ASSERT_TRUE(PumpUntil([&] { return ReadWholeFile(work + "\\marker.txt", marker); }))
      << "the helper left no marker in " << work;
  EXPECT_EQ("first\ntwo words\ncwd=" + work + "\nshow=" + std::to_string(SW_SHOWMINNOACTIVE) + "\n", marker);
}

TEST_F(PluginDll, ActivateByFocusChoosesTheSetOfTheForegroundProcess) {
  // Button 10 of the default set (the fallback of the others) chooses the set
  // by focus; button 11 tells the sets apart: the default set leaves it to the
  // host, "Helper" and "Other" post different messages to the window that
  // chose them.
  ControlSetList list;
  ASSERT_NE(nullptr, list.AddNamed("Default"));
  ASSERT_NE(nullptr, list.AddNamed("Helper"));
  ASSERT_NE(nullptr, list.AddNamed("Other"));
  MapKey(list, 0, 10, EventReleased, ActionType::ControlSetAction).Set.Mode = ControlSetMode::ActivateByFocus;
  MapWindowMessage(list, 1, 11, EventReleased, WindowTarget::LastActivationWindow, WM_APP + 5, 77, -3);
  MapWindowMessage(list, 2, 11, EventReleased, WindowTarget::LastActivationWindow, WM_APP + 6, 88, -4);
  ASSERT_NE(nullptr, list.Processes.Add("another_program.exe", 2));
  ASSERT_NE(nullptr, list.Processes.Add("\\wine\\tobrelfin_window_helper.exe", 1));
  ASSERT_NO_FATAL_FAILURE(Save(list));
  ASSERT_NO_FATAL_FAILURE(Load());

  const HWND own = Windows().Plain;
  WindowHelper helper(TOBRELFIN_WINDOW_HELPER_PATH, folder_ + "\\helper");
  ASSERT_NE(nullptr, helper.Window()) << "the window helper did not start";

  EXPECT_EQ(0u, Key(11, EventReleased));

  ASSERT_TRUE(PumpToFront(helper.Window()));
  EXPECT_EQ(1u, Key(10, EventReleased));
  // The message goes to the window that chose the set, wherever the focus is now.
  ASSERT_TRUE(PumpToFront(own));
  EXPECT_EQ(1u, Key(11, EventReleased));
  const std::string expected = std::to_string(WM_APP + 5) + " 77 -3\n";
  EXPECT_TRUE(PumpUntil([&] { return helper.Messages() == expected; })) << helper.Messages();

  // This process matches no entry: back to the default set.
  EXPECT_EQ(1u, Key(10, EventReleased));
  EXPECT_EQ(0u, Key(11, EventReleased));
  PumpFor(300);
  EXPECT_EQ(expected, helper.Messages());
  EXPECT_TRUE(received.empty());
}

TEST_F(PluginDll, UnloadingWritesNoFile) {
  // Without a file, none appears.
  ASSERT_NO_FATAL_FAILURE(Load());
  EXPECT_EQ(0u, Key(1, EventPushed));
  Unload();
  EXPECT_FALSE(FileExists(ConfigFile()));

  // With one, it keeps its bytes, although the active set has moved.
  ControlSetList list;
  ASSERT_NE(nullptr, list.AddNamed("Default"));
  ASSERT_NE(nullptr, list.AddNamed("Second"));
  MapKey(list, 0, 2, EventReleased, ActionType::ControlSetAction).Set.SetIndex = 1;
  ASSERT_NO_FATAL_FAILURE(Save(list));
  std::string before;
  ASSERT_TRUE(ReadWholeFile(ConfigFile(), before));

  ASSERT_NO_FATAL_FAILURE(Load());
  EXPECT_EQ(1u, Key(2, EventReleased));
  Unload();
  std::string after;
  ASSERT_TRUE(ReadWholeFile(ConfigFile(), after));
  EXPECT_EQ(before, after);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder_ + "\\*").c_str(), &found);
  int files = 0;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  EXPECT_EQ(1, files) << "unloading left another file in the folder";
}

}  // namespace
