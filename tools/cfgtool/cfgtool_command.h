// The command line of cfgtool, apart from main so that tests can run it.
#pragma once

#include <cstdio>

// Exit statuses.
constexpr int CfgToolOk = 0;
constexpr int CfgToolNotLoaded = 1;  // dump: the file did not load completely
constexpr int CfgToolUsage = 2;
constexpr int CfgToolRefused = 3;  // example: the file exists, or cannot be written

// `cfgtool dump FILE` or `cfgtool example FILE [--force]`; argv[0] is the
// program. Normal output goes to `out`, complaints to `err`.
int RunCfgTool(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
