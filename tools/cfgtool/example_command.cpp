#include "tools/cfgtool/example_command.h"

#include <cerrno>
#include <cstring>

#include "model/control_set_list.h"
#include "storage/config_save.h"
#include "storage/file_replace.h"
#include "tools/cfgtool/cfgtool_command.h"
#include "tools/cfgtool/example_config.h"

namespace {

// What is at `path`, for wording a failure (whether to replace was decided
// by the save): null for nothing or a regular file (or a link to one), else
// what it is.
const char* SpecialKindOf(const char* path) {
  bool link = false;
  switch (ExaminePath(path, &link)) {
    case PathKind::Regular:
      return nullptr;
    case PathKind::Missing:
      return link ? "a symbolic link to nothing" : nullptr;
    case PathKind::Folder:
      return link ? "a symbolic link to a folder" : "a folder";
    case PathKind::Fifo:
      return link ? "a symbolic link to a FIFO" : "a FIFO";
    case PathKind::Device:
      return link ? "a symbolic link to a device" : "a device";
    case PathKind::Other:
      break;
  }
  return link ? "a symbolic link to a special file" : "a special file";
}

}  // namespace

void ReportSaveFailure(std::FILE* err, const char* path, bool force, int reason) {
  const char* kind = SpecialKindOf(path);
  if (kind != nullptr && std::strcmp(kind, "a folder") == 0)
    std::fprintf(err, "cfgtool: %s is a folder; it was left alone\n", path);
  else if (kind != nullptr)
    std::fprintf(err, "cfgtool: %s is %s, not a regular file; it was left alone\n", path, kind);
  else if (!force && reason == EEXIST && ExaminePath(path, nullptr) != PathKind::Missing)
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
