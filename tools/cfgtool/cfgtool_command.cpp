#include "tools/cfgtool/cfgtool_command.h"

#include <sys/stat.h>

#include <cstring>

#include "model/control_set_list.h"
#include "storage/config_save.h"
#include "tools/cfgtool/config_dump.h"
#include "tools/cfgtool/example_config.h"

namespace {

const char Usage[] =
    "usage: cfgtool dump FILE             print a configuration file in readable form\n"
    "       cfgtool example FILE [--force] write the example configuration to FILE\n"
    "                                      (an existing FILE only with --force)\n";

enum class PathKind { Absent, Folder, Other };

// Only for wording a failure: whether to replace was decided by the save.
PathKind KindOf(const char* path) {
#ifdef _WIN32
  struct _stat info;
  if (_stat(path, &info) != 0) return PathKind::Absent;
#else
  // A link to nothing is something there too.
  struct stat info;
  if (lstat(path, &info) != 0) return PathKind::Absent;
#endif
  return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
}

int WriteExample(const char* path, bool force, std::FILE* out, std::FILE* err) {
  ControlSetList list;
  if (!BuildExampleConfiguration(list)) {
    std::fprintf(err, "cfgtool: memory ran out while building the example\n");
    return CfgToolRefused;
  }
  // Without --force the save itself refuses an existing FILE, so nothing
  // that appears meanwhile, or that cannot be read, is replaced.
  if (!SaveConfiguration(list, path, force)) {
    const PathKind kind = KindOf(path);
    if (kind == PathKind::Folder)
      std::fprintf(err, "cfgtool: %s is a folder; it was left alone\n", path);
    else if (kind == PathKind::Other && !force)
      std::fprintf(err, "cfgtool: %s exists already; it was left alone (give --force to replace it)\n", path);
    else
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
