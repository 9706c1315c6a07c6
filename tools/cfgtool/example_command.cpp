#include "tools/cfgtool/example_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "model/control_set_list.h"
#include "storage/config_save.h"
#include "tools/cfgtool/cfgtool_command.h"
#include "tools/cfgtool/example_config.h"

namespace {

// What is at `path`, for wording a failure (whether to replace was decided
// by the save): null for nothing or a regular file (or a link to one), else
// what it is.
const char* SpecialKindOf(const char* path) {
#ifdef _WIN32
  struct _stat info;
  if (_stat(path, &info) != 0) return nullptr;
  return S_ISDIR(info.st_mode) ? "a folder" : nullptr;
#else
  struct stat info;
  if (lstat(path, &info) != 0) return nullptr;
  const bool link = S_ISLNK(info.st_mode);
  if (link && stat(path, &info) != 0) return "a symbolic link to nothing";
  if (S_ISREG(info.st_mode)) return nullptr;
  if (S_ISDIR(info.st_mode)) return link ? "a symbolic link to a folder" : "a folder";
  if (S_ISFIFO(info.st_mode)) return link ? "a symbolic link to a FIFO" : "a FIFO";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return link ? "a symbolic link to a device" : "a device";
  return link ? "a symbolic link to a special file" : "a special file";
#endif
}

bool Exists(const char* path) {
#ifdef _WIN32
  struct _stat info;
  return _stat(path, &info) == 0;
#else
  struct stat info;
  return lstat(path, &info) == 0;
#endif
}

}  // namespace

void ReportSaveFailure(std::FILE* err, const char* path, bool force, int reason) {
  const char* kind = SpecialKindOf(path);
  if (kind != nullptr && std::strcmp(kind, "a folder") == 0)
    std::fprintf(err, "cfgtool: %s is a folder; it was left alone\n", path);
  else if (kind != nullptr)
    std::fprintf(err, "cfgtool: %s is %s, not a regular file; it was left alone\n", path, kind);
  else if (!force && reason == EEXIST && Exists(path))
    std::fprintf(err, "cfgtool: %s exists already; it was left alone (give --force to replace it)\n", path);
  else
    std::fprintf(err, "cfgtool: cannot write %s: %s\n", path, std::strerror(reason));
}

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
    ReportSaveFailure(call.Err, path, force, errno);
    return CfgToolRefused;
  }
  std::fprintf(call.Out, "Wrote the example configuration (%ld control sets) to %s\n", static_cast<long>(list.Count),
               path);
  return CfgToolOk;
}
