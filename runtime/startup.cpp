#include "runtime/startup.h"

#include <cstring>

#include "runtime/plugin_state.h"

namespace {

// ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES: the list
// views and tab controls of the dialogs.
constexpr std::uint32_t DialogControlClasses = 0x4009;

// "AppData" followed by the file name. A folder too long to leave room for
// the name gives an empty path: the plug-in then runs without a file rather
// than reading or writing some truncated path.
void BuildConfigPath() {
  std::memset(ConfigPath, 0, sizeof ConfigPath);
  const std::uint32_t reported = Desktop::EnvironmentVariable("AppData", ConfigPath, ConfigPathSize);
  if (reported >= ConfigPathSize) {
    // Too small a buffer: the system reports the size it needs and leaves
    // the buffer's contents undefined.
    ConfigPath[0] = '\0';
    return;
  }
  ConfigPath[ConfigPathSize - 1] = '\0';
  const std::size_t folder = std::strlen(ConfigPath);
  if (SystemCharacterCount(ConfigPath) > MaxAppDataCharacters || folder + sizeof ConfigFileName > ConfigPathSize) {
    ConfigPath[0] = '\0';
    return;
  }
  std::memcpy(ConfigPath + folder, ConfigFileName, sizeof ConfigFileName);
}

}  // namespace

void StartPlugin(Desktop::Module module) {
  ModuleInstance = module;
  Desktop::RegisterCommonControls(DialogControlClasses);
  BuildConfigPath();

  ReadConfiguration();
}

void StopPlugin() { LetGoOfEverything(); }
