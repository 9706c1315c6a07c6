/*
 * Converts a configuration file to text and back. Export loads the file, builds the whole text in
 * memory and then writes it; Import reads the whole text, parses it into a ControlSetList and
 * saves that. Both finish building their result before the output is touched, so input that cannot
 * be used leaves the target alone. The Run functions around them split the arguments and turn a
 * lack of memory into a message and an exit status.
 */
#include "tools/cfgtool/config_text_command.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "model/control_set_list.h"
#include "storage/config_save.h"
#include "storage/file_replace.h"
#include "tools/cfgtool/cfgtool_command.h"
#include "tools/cfgtool/config_dump.h"
#include "tools/cfgtool/config_text_export.h"
#include "tools/cfgtool/config_text_import.h"
#include "tools/cfgtool/shown_configuration.h"
#include "tools/cfgtool/tool_output.h"

namespace {

// Larger than the text of any configuration the plug-in can load.
constexpr std::size_t MaxTextSize = 1024u * 1024u * 1024u;

// The whole of a text file, or of standard input for "-".
bool ReadText(const char* path, std::string& text, std::FILE* err) {
  const bool standardInput = IsStandardStream(path);
  if (!standardInput) {
    if (const char* kind = NotARegularFile(path)) {
      std::fprintf(err, "cfgtool: %s is %s, not a regular file; it was not opened\n", path, kind);
      return false;
    }
  }
#ifdef _WIN32
  // In text mode a stray Ctrl+Z would end the text early, unnoticed.
  if (standardInput) _setmode(_fileno(stdin), _O_BINARY);
#endif
  // Standard input is only borrowed and stays open; a stream opened here is closed below on every
  // path past the null check.
  std::FILE* stream = standardInput ? stdin : OpenForReading(path);
  if (stream == nullptr) {
    std::fprintf(err, "cfgtool: cannot open %s: %s\n", path, std::strerror(errno));
    return false;
  }
  char block[64 * 1024];
  std::size_t got;
  bool tooLarge = false;
  while ((got = std::fread(block, 1, sizeof block, stream)) > 0) {
    // Checked before appending, so text never grows past the limit; a text of exactly 1 GiB still
    // passes.
    if (text.size() + got > MaxTextSize) {
      tooLarge = true;
      break;
    }
    text.append(block, got);
  }
  const bool failed = std::ferror(stream) != 0;
  // Saved before fclose, which may change errno, so that the message below gives the reason the
  // read failed.
  const int error = errno;
  if (!standardInput) std::fclose(stream);
  if (tooLarge) {
    std::fprintf(err, "cfgtool: %s is larger than 1 GiB\n", path);
    return false;
  }
  if (failed) {
    std::fprintf(err, "cfgtool: cannot read %s: %s\n", path, std::strerror(error));
    return false;
  }
  return true;
}

int Export(const char* path, const char* outPath, bool force, std::FILE* out, std::FILE* err) {
  // With --force that would put the text in place of the configuration.
  if (!IsStandardStream(outPath) && std::strcmp(path, outPath) == 0) {
    std::fprintf(err, "cfgtool: OUT is FILE itself (%s); it was left alone\n", path);
    return CfgToolRefused;
  }
  ShownConfiguration shown;
  if (!ReadShownConfiguration(path, "nothing was exported", shown, err)) return CfgToolBadText;
  const ControlSetList& list = shown.List;
  const std::string note = IncompleteNote(shown);
  std::string text;
  // A null note stands for a complete load; otherwise the text is given the note. The note is a
  // named variable so that its characters stay valid during the call.
  AppendConfigurationText(list, shown.StoredCurrent, shown.Loaded ? nullptr : note.c_str(), text);

  // On standard output the same bytes as in OUT.
  const int written = WriteToolOutput(outPath, text.data(), text.size(), force, out, err);
  // A failed write outranks an incomplete load: its status is returned before the check below can
  // give 1.
  if (written != CfgToolOk) return written;
  // The text is already written at this point, so an incomplete load yields both the output and
  // status 1.
  if (!TellHowItLoaded(path, shown, "exported what could be read", err)) return CfgToolBadText;
  // On standard output this line would become part of the exported text.
  if (!IsStandardStream(outPath))
    std::fprintf(out, "Exported %s to %s (%ld control set%s)\n", path, outPath, static_cast<long>(list.Count),
                 list.Count == 1 ? "" : "s");
  return CfgToolOk;
}

int Import(const char* textPath, const char* path, bool force, std::FILE* out, std::FILE* err) {
  // Both names may be -, since they then stand for different streams, standard input and standard
  // output.
  if (std::strcmp(textPath, path) == 0 && !IsStandardStream(path)) {
    std::fprintf(err, "cfgtool: FILE is TEXT itself (%s); it was left alone\n", path);
    return CfgToolRefused;
  }
  std::string text;
  if (!ReadText(textPath, text, err)) return CfgToolBadText;
  ControlSetList list;
  TextError error;
  if (!ReadConfigurationText(text.data(), text.size(), list, error)) {
    std::fprintf(err, "%s:%lu:%lu: %s\ncfgtool: nothing was written\n", textPath, error.Line, error.Column,
                 error.Message.c_str());
    return CfgToolBadText;
  }
  const int written = WriteConfiguration(list, path, force, out, err);
  if (written != CfgToolOk) return written;
  // On standard output the file stands alone.
  if (IsStandardStream(path)) return CfgToolOk;
  std::fprintf(out, "Wrote %s from %s (%ld control set%s)\n", path, textPath, static_cast<long>(list.Count),
               list.Count == 1 ? "" : "s");
  return CfgToolOk;
}

}  // namespace

namespace {
// Splits the call: `maxFiles` names at the most (export takes an optional
// OUT), and --force. False after a complaint on Err; Help is checked first.
bool TakeTextArguments(const CfgToolCall& call, int minFiles, int maxFiles, CfgToolArguments& arguments) {
  // The order matters: --force is entry 0, which Export and Import receive as Flags[0].
  static const char* const flags[] = {"--force", nullptr};
  return TakeArgumentRange(call, flags, minFiles, maxFiles, arguments);
}
}  // namespace

int RunExportCommand(const CfgToolCall& call) {
  CfgToolArguments arguments;
  if (!TakeTextArguments(call, 1, 2, arguments)) return CfgToolUsage;
  if (arguments.Help) {
    PrintCommandUsage(call.Name, call.Out);
    return CfgToolOk;
  }
  // std::string throws bad_alloc when it cannot grow, for instance on a very large text; caught
  // here, it becomes an exit status instead of ending the program.
  try {
    // No OUT is standard output, as OUT "-" is.
    const char* outPath = arguments.FileCount == 2 ? arguments.Files[1] : "-";
    return Export(arguments.Files[0], outPath, arguments.Flags[0], call.Out, call.Err);
  } catch (const std::bad_alloc&) {
    std::fputs("cfgtool: memory ran out; nothing was exported\n", call.Err);
    return CfgToolBadText;
  }
}

int RunImportCommand(const CfgToolCall& call) {
  CfgToolArguments arguments;
  // Minimum and maximum are both 2, so a single name is answered with FILE is missing.
  if (!TakeTextArguments(call, 2, 2, arguments)) return CfgToolUsage;
  if (arguments.Help) {
    PrintCommandUsage(call.Name, call.Out);
    return CfgToolOk;
  }
  try {
    return Import(arguments.Files[0], arguments.Files[1], arguments.Flags[0], call.Out, call.Err);
  } catch (const std::bad_alloc&) {
    std::fputs("cfgtool: memory ran out; nothing was written\n", call.Err);
    return CfgToolBadText;
  }
}
