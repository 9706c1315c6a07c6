/*
 * Turns a command line into one run of a command from a table. RunCfgTool hands the arguments to
 * RunCommandLine, which answers --help and --version itself or looks the name up and calls the
 * table entry's Run with the arguments after the name. Commands call back into this code to split
 * their arguments: TakeArgumentRange settles on a number of file names and passes it to
 * TakeArguments, which does the parsing and prints the complaints. The exit status travels back as
 * the return value, and FinishOutput has the last word on it.
 */
#include "tools/cfgtool/cfgtool_command.h"

#include <cstring>

#include "resources/version.h"
#include "tools/cfgtool/config_dump.h"
#include "tools/cfgtool/config_text_command.h"
#include "tools/cfgtool/example_command.h"
#include "tools/cfgtool/sheet_command.h"
#include "tools/cfgtool/tool_output.h"

namespace {

// Every command, in the order the usage text lists them.
const CfgToolCommand Commands[] = {
    {"dump", "FILE", "print a configuration file in readable form", RunDumpCommand},
    {"example", "FILE [--force]", "write the example configuration to FILE (an existing FILE only with --force)",
     RunExampleCommand},
    {"export", "FILE [OUT] [--force]",
     "FILE as TOML text, on standard output or into OUT (an existing OUT only with --force)", RunExportCommand},
    {"import", "TEXT FILE [--force]",
     "write FILE from a TOML text (- reads standard input; an existing FILE only with --force)", RunImportCommand},
    {"sheet", "FILE [OUT] [--set NAME] [--force]",
     "the remote drawn with what each button does, a set a page, as HTML to print (into OUT or FILE.html; an "
     "existing one only with --force)",
     RunSheetCommand},
};

// Exact, case-sensitive match, so Dump does not find dump. The result points into the static table
// and needs no release; null means the name is unknown.
const CfgToolCommand* FindCommand(const char* name) {
  for (const CfgToolCommand& command : Commands)
    if (std::strcmp(command.Name, name) == 0) return &command;
  return nullptr;
}

// The synopsis of every command; with `full`, what each does and the exit
// statuses too.
void PrintUsage(std::FILE* to, bool full) {
  bool first = true;
  for (const CfgToolCommand& command : Commands) {
    std::fprintf(to, "%s cfgtool %s %s\n", first ? "usage:" : "      ", command.Name, command.Synopsis);
    first = false;
  }
  std::fputs("       cfgtool --help | --version\n", to);
  if (!full) return;
  std::fputc('\n', to);
  for (const CfgToolCommand& command : Commands) std::fprintf(to, "  %-8s %s\n", command.Name, command.Summary);
  std::fputs(
      "\nExit status: 0 done, 1 the file cannot be read or did not load completely (dump, export,\n"
      "sheet), the text has a mistake (import) or the set is not in the file (sheet), 2 a wrong\n"
      "command line, 3 the file was not written (example, export, import, sheet).\n",
      to);
}

bool IsHelp(const char* argument) { return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0; }

}  // namespace

void PrintCommandUsage(const char* name, std::FILE* to) {
  const CfgToolCommand* command = FindCommand(name);
  if (command == nullptr) return;
  std::fprintf(to, "usage: cfgtool %s %s\n  %s\n", command->Name, command->Synopsis, command->Summary);
}

// Names and options may come in any order. An unknown option ends the parse at once, while a
// surplus name is only remembered until the end, so that --help outranks a wrong number of names.
bool TakeArguments(const CfgToolCall& call, const char* const* flags, int files, CfgToolArguments& taken) {
  taken = CfgToolArguments{};
  bool optionsEnded = false;
  const char* extra = nullptr;
  for (int i = 0; i < call.Count; ++i) {
    const char* argument = call.Arguments[i];
    // A lone - falls through to the file names, where it can stand for a standard stream; after --
    // even --force is a name.
    if (!optionsEnded && argument[0] == '-' && argument[1] != '\0') {
      if (std::strcmp(argument, "--") == 0) {
        optionsEnded = true;
        continue;
      }
      if (IsHelp(argument)) {
        taken.Help = true;
        continue;
      }
      // The position in the caller's null-terminated list becomes the index into Flags: with
      // {--force, null}, --force sets Flags[0]. Stopping on the null entry means no match.
      int flag = 0;
      while (flags != nullptr && flags[flag] != nullptr && std::strcmp(flags[flag], argument) != 0) ++flag;
      if (flags == nullptr || flags[flag] == nullptr || flag >= CfgToolArguments::MaxFlags) {
        std::fprintf(call.Err, "cfgtool %s: unknown option '%s'\n", call.Name, argument);
        PrintCommandUsage(call.Name, call.Err);
        return false;
      }
      taken.Flags[flag] = true;
      continue;
    }
    if (taken.FileCount < files && taken.FileCount < CfgToolArguments::MaxFiles)
      taken.Files[taken.FileCount++] = argument;
    else if (extra == nullptr)
      extra = argument;
  }
  if (taken.Help) return true;
  if (extra != nullptr) {
    std::fprintf(call.Err, "cfgtool %s: one argument too many: '%s'\n", call.Name, extra);
  } else if (taken.FileCount < files) {
    std::fprintf(call.Err, "cfgtool %s: FILE is missing\n", call.Name);
  } else {
    return true;
  }
  PrintCommandUsage(call.Name, call.Err);
  return false;
}

bool TakeArgumentRange(const CfgToolCall& call, const char* const* flags, int minFiles, int maxFiles,
                       CfgToolArguments& taken) {
  // A first pass that only counts names, by the same rules for - and -- as TakeArguments; the two
  // must agree, or the count handed over would not fit what the second pass finds.
  int names = 0;
  bool optionsEnded = false;
  for (int i = 0; i < call.Count; ++i) {
    const char* argument = call.Arguments[i];
    if (!optionsEnded && std::strcmp(argument, "--") == 0)
      optionsEnded = true;
    else if (optionsEnded || argument[0] != '-' || argument[1] == '\0')
      ++names;
  }
  // Clamping leaves the complaint to TakeArguments. For a range of 1 to 2, no name gives 1 and
  // FILE is reported missing, 2 names pass, and 3 names give 2, so the third is one too many.
  const int files = names < minFiles ? minFiles : names > maxFiles ? maxFiles : names;
  return TakeArguments(call, flags, files, taken);
}

namespace {

int RunCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  if (argc < 2) {
    PrintUsage(err, false);
    return CfgToolUsage;
  }
  const char* name = argv[1];
  if (IsHelp(name)) {
    PrintUsage(out, true);
    return CfgToolOk;
  }
  if (std::strcmp(name, "--version") == 0) {
    std::fputs("cfgtool (Tobrelfin) " TOBRELFIN_VERSION_TEXT "\n", out);
    return CfgToolOk;
  }
  const CfgToolCommand* command = FindCommand(name);
  if (command == nullptr) {
    if (name[0] == '-')
      std::fprintf(err, "cfgtool: unknown option '%s'\n", name);
    else
      std::fprintf(err, "cfgtool: unknown command '%s'\n", name);
    PrintUsage(err, false);
    return CfgToolUsage;
  }
  // argv + 2 skips the program and the command name; argc is at least 2 here, so Count cannot be
  // negative.
  return command->Run(CfgToolCall{command->Name, argc - 2, argv + 2, out, err});
}

}  // namespace

int RunCfgTool(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  return FinishOutput(RunCommandLine(argc, argv, out, err), out, err);
}
