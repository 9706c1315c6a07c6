#include "tools/cfgtool/example_command.h"

#include "model/control_set_list.h"
#include "tools/cfgtool/cfgtool_command.h"
#include "tools/cfgtool/example_config.h"
#include "tools/cfgtool/tool_output.h"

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
  const int written = WriteConfiguration(list, path, force, call.Out, call.Err);
  if (written != CfgToolOk) return written;
  // On standard output the file stands alone.
  if (IsStandardStream(path)) return CfgToolOk;
  std::fprintf(call.Out, "Wrote the example configuration (%ld control sets) to %s\n", static_cast<long>(list.Count),
               path);
  return CfgToolOk;
}
