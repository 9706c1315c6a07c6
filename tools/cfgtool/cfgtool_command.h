// The command line of cfgtool, apart from main so that tests can run it.
#pragma once

#include <cstdio>

// Exit statuses.
constexpr int CfgToolOk = 0;
constexpr int CfgToolNotLoaded = 1;  // dump: the file cannot be read or did not load completely
constexpr int CfgToolBadText = 1;    // import: the text has a mistake, or makes a file too large to read
constexpr int CfgToolUsage = 2;      // a wrong command line
constexpr int CfgToolRefused = 3;    // example: the file exists, or cannot be written; output failed

// What a command is given: its own arguments (after its name) and the two
// output streams. Normal output goes to Out, every complaint to Err.
struct CfgToolCall {
  const char* Name;  // the command's name, for messages
  int Count;
  const char* const* Arguments;
  std::FILE* Out;
  std::FILE* Err;
};

// One command of cfgtool. The table in cfgtool_command.cpp lists them all;
// adding a command is adding an entry there.
struct CfgToolCommand {
  const char* Name;
  const char* Synopsis;  // its arguments, e.g. "FILE [--force]"
  const char* Summary;   // one line for the usage text
  int (*Run)(const CfgToolCall& call);
};

// A command's arguments split into file names and the flags it knows (a
// null-terminated list). "--help" is always known. Anything else beginning
// with "-" is an unknown option; "--" ends the options.
struct CfgToolArguments {
  static constexpr int MaxFiles = 4;
  static constexpr int MaxFlags = 8;
  const char* Files[MaxFiles];
  int FileCount;
  bool Flags[MaxFlags];  // in the order of the list given
  bool Help;
};

// Splits the call's arguments. False, with the reason and the command's
// usage line on Err, for an unknown option or a number of file names other
// than `files`; `--help` is never an error (check Help first).
bool TakeArguments(const CfgToolCall& call, const char* const* flags, int files, CfgToolArguments& taken);
// The same for a command that takes from `minFiles` to `maxFiles` file names
// (export FILE [OUT]): as many as were given within that range.
bool TakeArgumentRange(const CfgToolCall& call, const char* const* flags, int minFiles, int maxFiles,
                       CfgToolArguments& taken);
// Prints "usage: cfgtool NAME SYNOPSIS" and the summary of the named command.
void PrintCommandUsage(const char* name, std::FILE* to);

// argv[0] is the program; then a command and its arguments, or --help or
// --version. Normal output goes to `out`, complaints to `err`.
int RunCfgTool(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
