// Runs cfgtool's command line in the test process and keeps what it printed.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/read_back.h"
#include "tools/cfgtool/cfgtool_command.h"

struct CfgToolOutcome {
  int Status;
  std::string Out;
  std::string Err;
};

// `arguments` without the program name.
inline CfgToolOutcome RunCfgToolWith(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "cfgtool");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) return CfgToolOutcome{-1, "", "no temporary file"};
  const int status = RunCfgTool(static_cast<int>(arguments.size()), arguments.data(), out, err);
  return CfgToolOutcome{status, ReadBack(out), ReadBack(err)};
}
