#include "tools/cfgtool/cfgtool_command.h"

#include <cstring>

#include "model/control_set_list.h"
#include "tools/cfgtool/config_dump.h"
#include "tools/cfgtool/example_config.h"

namespace {

const char Usage[] =
    "usage: cfgtool dump FILE             print a configuration file in readable form\n"
    "       cfgtool example FILE [--force] write the example configuration to FILE\n"
    "                                      (an existing FILE only with --force)\n";

bool Exists(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

int WriteExample(const char* path, bool force, std::FILE* out, std::FILE* err) {
  if (!force && Exists(path)) {
    std::fprintf(err, "cfgtool: %s exists already; it was left alone (give --force to replace it)\n", path);
    return CfgToolRefused;
  }
  ControlSetList list;
  if (!BuildExampleConfiguration(list)) {
    std::fprintf(err, "cfgtool: memory ran out while building the example\n");
    return CfgToolRefused;
  }
  if (!list.Save(path)) {
    std::fprintf(err, "cfgtool: cannot write %s\n", path);
    return CfgToolRefused;
  }
  std::fprintf(out, "Wrote the example configuration (%ld control sets) to %s\n", static_cast<long>(list.Count), path);
  return CfgToolOk;
}

}  // namespace

int RunCfgTool(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  const char* command = argc > 1 ? argv[1] : nullptr;
  if (command != nullptr && (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0)) {
    std::fputs(Usage, out);
    return CfgToolOk;
  }
  if (command != nullptr && std::strcmp(command, "dump") == 0 && argc == 3) {
    return DumpConfiguration(argv[2], out) ? CfgToolOk : CfgToolNotLoaded;
  }
  if (command != nullptr && std::strcmp(command, "example") == 0 && (argc == 3 || argc == 4)) {
    const char* path = nullptr;
    bool force = false;
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--force") == 0)
        force = true;
      else if (path == nullptr)
        path = argv[i];
      else
        path = "";  // two file names
    }
    if (path != nullptr && path[0] != '\0') return WriteExample(path, force, out, err);
  }
  std::fputs(Usage, err);
  return CfgToolUsage;
}
