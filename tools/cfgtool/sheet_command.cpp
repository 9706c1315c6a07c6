/*
 * Takes the arguments of one command call, reads a configuration and writes its sheet as a page.
 * The option that names a set is pulled out first, because its value would otherwise be counted as
 * a file by the splitting that follows. The page is built whole in memory before the output is
 * opened, so a failed read, an unknown set or memory running out while drawing leaves no partial
 * page. Complaints go to the call's error stream, and each outcome becomes an exit status.
 */
#include "tools/cfgtool/sheet_command.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "model/control_set_list.h"
#include "tools/cfgtool/cfgtool_command.h"
#include "tools/cfgtool/sheet_document.h"
#include "tools/cfgtool/sheet_text.h"
#include "tools/cfgtool/shown_configuration.h"
#include "tools/cfgtool/text_encoding.h"
#include "tools/cfgtool/tool_output.h"

namespace {

// On Windows a colon counts too, so that in "C:a.cfg" the name starts at "a"; elsewhere a
// backslash or colon is an ordinary character of a name.
bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

// Gives 0 for a path without separators, and the path's size, so an empty name, for one that ends
// in a separator.
std::size_t NameStart(const std::string& path) {
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  return start;
}

// The set `name` names: by its name, or where no set has that name, by an
// index written in decimal digits. -1 when it names none.
std::int32_t FindSet(const ControlSetList& list, const char* name) {
  std::string bytes;
  // Text that cannot be converted skips only the search by name; the digits below are still tried.
  if (Utf8ToCodePage(name, bytes)) {
    const std::int32_t found = list.FindByName(bytes.c_str());
    if (found >= 0) return found;
  }
  // Nine digits reach 999999999 at most, so the sum below cannot overflow 32 bits. Leading zeros
  // pass: "007" is index 7.
  if (name[0] == '\0' || std::strlen(name) > 9) return -1;
  std::int32_t index = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return -1;
    index = index * 10 + (*p - '0');
  }
  return index < list.Count ? index : -1;
}

// Takes "--set NAME" (or "--set=NAME") out of the arguments, so that the rest
// are split as every command's are. False after a complaint for a --set
// without its NAME, or given twice.
bool TakeSetOption(const CfgToolCall& call, std::vector<const char*>& rest, const char*& setName) {
  setName = nullptr;
  bool optionsEnded = false;
  for (int i = 0; i < call.Count; ++i) {
    const char* argument = call.Arguments[i];
    if (optionsEnded || std::strcmp(argument, "--") != 0) {
      const bool isSet = !optionsEnded && std::strcmp(argument, "--set") == 0;
      const bool isSetWithValue = !optionsEnded && std::strncmp(argument, "--set=", 6) == 0;
      if (isSet || isSetWithValue) {
        if (setName != nullptr) {
          std::fprintf(call.Err, "cfgtool %s: --set is given twice\n", call.Name);
          PrintCommandUsage(call.Name, call.Err);
          return false;
        }
        if (isSet && i + 1 >= call.Count) {
          std::fprintf(call.Err, "cfgtool %s: --set needs the name of a control set\n", call.Name);
          PrintCommandUsage(call.Name, call.Err);
          return false;
        }
        // The separate form takes the next argument whatever it looks like: "--set --force" asks
        // for a set named "--force". Advancing i keeps the value out of rest.
        setName = isSet ? call.Arguments[++i] : argument + 6;
        continue;
      }
    } else {
      optionsEnded = true;
    }
    // The "--" itself is passed on too, so the later split also sees where the options end.
    rest.push_back(argument);
  }
  return true;
}

int Sheet(const char* path, const char* outPath, const char* setName, bool force, std::FILE* out, std::FILE* err) {
  // Kept in a local for the whole function, since outPath may point into it.
  const std::string defaultOut = outPath == nullptr ? DefaultSheetPath(path) : std::string();
  if (outPath == nullptr) outPath = defaultOut.c_str();
  // With --force that would put the page in place of the configuration.
  if (std::strcmp(path, outPath) == 0) {
    std::fprintf(err, "cfgtool: OUT is FILE itself (%s); it was left alone (name another OUT)\n", path);
    return CfgToolRefused;
  }
  ShownConfiguration shown;
  if (!ReadShownConfiguration(path, "no sheet was written", shown, err)) return CfgToolNotLoaded;
  const ControlSetList& list = shown.List;

  SheetOptions options;
  const std::string name(path);
  options.FileName = CleanText(name.substr(NameStart(name)));
  if (setName != nullptr) {
    options.OnlySet = FindSet(list, setName);
    if (options.OnlySet < 0) {
      std::fprintf(err,
                   "cfgtool: %s has no control set \"%s\" (a name, or an index from 0 to %ld); no sheet was written\n",
                   path, setName, static_cast<long>(list.Count - 1));
      return CfgToolNotLoaded;
    }
  }
  options.Note = IncompleteNote(shown);
  std::string page;
  AppendSheet(list, options, page);

  const int written = WriteToolOutput(outPath, page.data(), page.size(), force, out, err);
  if (written != CfgToolOk) return written;
  // Comes after the write, so an incomplete configuration still gets its sheet while the exit
  // status reports the problem.
  if (!TellHowItLoaded(path, shown, "drew what could be read", err)) return CfgToolNotLoaded;
  // With the page itself on standard output, this line would end up mixed into the HTML.
  if (!IsStandardStream(outPath)) {
    const long sets = options.OnlySet >= 0 ? 1 : static_cast<long>(list.Count);
    std::fprintf(out, "Wrote the sheet of %s to %s (%ld control set%s, a page each)\n", path, outPath, sets,
                 sets == 1 ? "" : "s");
  }
  return CfgToolOk;
}

}  // namespace

std::string DefaultSheetPath(const std::string& path) {
  const std::size_t start = NameStart(path);
  // The last dot may belong to a directory: in "a.b/file" it stands before the name, so the result
  // is "a.b/file.html".
  const std::size_t dot = path.rfind('.');
  // A name that begins with its only dot (".cfg") has no extension.
  if (dot != std::string::npos && dot > start) return path.substr(0, dot) + ".html";
  return path + ".html";
}

int RunSheetCommand(const CfgToolCall& call) {
  static const char* const flags[] = {"--force", nullptr};
  std::vector<const char*> rest;
  const char* setName = nullptr;
  if (!TakeSetOption(call, rest, setName)) return CfgToolUsage;
  CfgToolCall remaining = call;
  // The copy borrows the storage of rest, which must stay unchanged while remaining is in use.
  remaining.Count = static_cast<int>(rest.size());
  remaining.Arguments = rest.data();
  CfgToolArguments arguments;
  if (!TakeArgumentRange(remaining, flags, 1, 2, arguments)) return CfgToolUsage;
  if (arguments.Help) {
    PrintCommandUsage(call.Name, call.Out);
    return CfgToolOk;
  }
  try {
    return Sheet(arguments.Files[0], arguments.FileCount == 2 ? arguments.Files[1] : nullptr, setName,
                 arguments.Flags[0], call.Out, call.Err);
  } catch (const std::bad_alloc&) {
    std::fputs("cfgtool: memory ran out; no sheet was written\n", call.Err);
    return CfgToolNotLoaded;
  }
}
