#include "tools/cfgtool/example_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "model/control_set_list.h"
#include "storage/config_save.h"
#include "tools/cfgtool/cfgtool_command.h"
#include "tools/cfgtool/example_config.h"

namespace {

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

}  // namespace

int RunExampleCommand(const CfgToolCall& call) {
  static const char* const flags[] = {"--force", nullptr};
  CfgToolArguments arguments;
  if (!TakeArguments(call, flags, 1, arguments)) return CfgToolUsage;
  if (arguments.Help) {
    PrintCommandUsage(call.Name, call.Out);
    return CfgToolOk;
  }
  const char* path = arguments.Files[0];
  const bool force = arguments.Flags[0];

  ControlSetList list;
  if (!BuildExampleConfiguration(list)) {
    std::fprintf(call.Err, "cfgtool: memory ran out while building the example\n");
    return CfgToolRefused;
  }
  // Without --force the save itself refuses an existing FILE, so nothing
  // that appears meanwhile, or that cannot be read, is replaced.
  if (!SaveConfiguration(list, path, force)) {
    const int reason = errno;
    const PathKind kind = KindOf(path);
    if (kind == PathKind::Folder)
      std::fprintf(call.Err, "cfgtool: %s is a folder; it was left alone\n", path);
    else if (kind == PathKind::Other && !force && reason == EEXIST)
      std::fprintf(call.Err, "cfgtool: %s exists already; it was left alone (give --force to replace it)\n", path);
    else
      std::fprintf(call.Err, "cfgtool: cannot write %s: %s\n", path, std::strerror(reason));
    return CfgToolRefused;
  }
  std::fprintf(call.Out, "Wrote the example configuration (%ld control sets) to %s\n", static_cast<long>(list.Count),
               path);
  return CfgToolOk;
}
