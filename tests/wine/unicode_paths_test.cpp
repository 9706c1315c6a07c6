// Start-up and the save of the main dialog's OK, with the real system calls,
// in AppData folders whose names the ANSI code page cannot hold: "AppData" is
// read as wide characters, ConfigPath holds it as UTF-8, and the file is
// read, written and replaced through the wide calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "model/control_set_list.h"
#include "runtime/plugin_state.h"
#include "runtime/startup.h"
#include "storage/config_load.h"
#include "tests/support/temp_folder.h"

namespace {

std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
  return wide;
}

// Names in the folder, as UTF-8.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    char narrow[MAX_PATH * 4];
    WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    names.push_back(narrow);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

void ResetRuntime() {
  LiveSets.Clear();
  EditSets.Clear();
  DefaultSet = ActiveSet = EditedSet = nullptr;
  ConfigPath[0] = '\0';
}

}  // namespace

TEST(UnicodeAppData, StartUpLoadsAndTheDialogsSaveWritesInTheFolder) {
  TempFolder temp;
  ASSERT_TRUE(temp.Made());
  for (const char* name : {"\xE6\x97\xA5\xE6\x9C\xAC", "J\xC3\xBCrgen"}) {  // 日本, Jürgen
    SCOPED_TRACE(name);
    const std::string folder = temp.Path() + "\\" + name;
    const std::string file = folder + "\\Tobrelfin.cfg";
    ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
    ControlSetList written;
    ASSERT_NE(nullptr, written.AddNamed("Default"));
    ASSERT_NE(nullptr, written.AddNamed("Mine"));
    ASSERT_TRUE(written.Save(file.c_str()));
    ASSERT_TRUE(SetEnvironmentVariableW(L"AppData", Wide(folder).c_str()));

    ResetRuntime();
    StartPlugin(0);
    EXPECT_EQ(file, ConfigPath);
    ASSERT_EQ(2, LiveSets.Count) << "the file was read";
    EXPECT_STREQ("Mine", LiveSets.Items[1]->Name);

    // What the main dialog's OK does: the commit, then the save to ConfigPath.
    ASSERT_NE(nullptr, EditSets.AddNamed("Added"));
    EditSets.SetCurrent(2);
    ASSERT_TRUE(CommitEditSets());
    ASSERT_TRUE(LiveSets.Save(ConfigPath));
    ControlSetList reread;
    LoadReport report{};
    ASSERT_TRUE(LoadConfiguration(reread, file.c_str(), &report)) << report.Message;
    ASSERT_EQ(3, reread.Count);
    EXPECT_STREQ("Added", reread.Items[2]->Name);
    EXPECT_EQ(2, reread.Current);
    EXPECT_EQ(std::vector<std::string>{"Tobrelfin.cfg"}, Entries(folder)) << "the file replaced, nothing left";
  }
  SetEnvironmentVariableW(L"AppData", nullptr);
  ResetRuntime();
}
