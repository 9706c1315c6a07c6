// cfgtool: reads and writes Tobrelfin configuration files.
#include <cstdio>

#include "tools/cfgtool/cfgtool_command.h"
#include "tools/cfgtool/interrupt_cleanup.h"

#ifdef _WIN32
#include <string>
#include <vector>

#include "tools/common/tool_text_win32.h"

// The command line is taken as wide characters, so that any path arrives
// whole; inside, paths are UTF-8.
int main() {
  UseUtf8Console();
  RemoveSaveTemporaryOnInterrupt();
  const std::vector<std::string> arguments = Utf8CommandLine();
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  if (argv.empty()) argv.push_back("cfgtool");
  return RunCfgTool(static_cast<int>(argv.size()), argv.data(), stdout, stderr);
}
#else
int main(int argc, char** argv) {
  RemoveSaveTemporaryOnInterrupt();
  return RunCfgTool(argc, argv, stdout, stderr);
}
#endif
