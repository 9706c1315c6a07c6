/*
 * Prints a configuration file as readable text, together with the raw values behind the
 * descriptions. DumpConfiguration reads the file once, prints the header straight from the bytes,
 * then loads the same bytes into a ControlSetList and walks it: the sets with their key maps and
 * sequences, the process map, the settings. PrintAction serves both key-map entries and sequences.
 * The list may come from a damaged file, so numbers are checked before they index a name table,
 * and a partial load is still printed. The readable part goes to out, the reason for a failure to
 * err.
 */
#include "tools/cfgtool/config_dump.h"

#include <cstdint>
#include <cstring>

#include "model/control_set_list.h"
#include "model/owned_string.h"
#include "storage/config_load.h"
#include "storage/config_save.h"
#include "storage/config_stream.h"
#include "storage/file_replace.h"
#include "text/action_description.h"
#include "text/entry_timing_text.h"
#include "text/key_names.h"
#include "text/name_tables.h"
#include "text/sequence_text.h"
#include "tools/cfgtool/cfgtool_command.h"

namespace {

// A string in quotation marks, bytes outside printable ASCII as \xNN, or
// (absent).
void PrintString(std::FILE* out, const char* text) {
  if (text == nullptr) {
    std::fputs("(absent)", out);
    return;
  }
  std::fputc('"', out);
  // Read as unsigned, a byte such as 0xC3 from UTF-8 text prints as \xC3. Where plain char is
  // signed it would be negative and come out sign-extended, as \xFFFFFFC3.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    // Quotation marks and backslashes stay as they are: paths read as typed.
    if (*p < 0x20 || *p >= 0x7F)
      std::fprintf(out, "\\x%02X", *p);
    else
      std::fputc(*p, out);
  }
  std::fputc('"', out);
}

// The index comes from the file and may name no set; the null result of GetItem is then put into
// words instead of being followed.
void PrintSetName(std::FILE* out, const ControlSetList& list, std::int32_t index) {
  const ControlSet* set = list.GetItem(index);
  if (set == nullptr)
    std::fputs("(no such set)", out);
  else
    PrintString(out, set->Name);
}

// The switch has no default, so a stored value outside the three modes reaches the last return;
// PrintSet prints the number beside it.
const char* SuppressName(SuppressMode mode) {
  switch (mode) {
    case SuppressMode::Never:
      return "never";
    case SuppressMode::OnComplete:
      return "when a sequence completes";
    case SuppressMode::OnPartial:
      return "when a sequence is partly matched or completes";
  }
  return "not a known mode: never";
}

const char* NameOr(const char* const* table, int count, unsigned value) {
  return value < static_cast<unsigned>(count) ? table[value] : "unknown";
}

// Wraps the array so that ModifierText can return it by value. In PrintAction the temporary lives
// until the end of the fprintf call that reads its Text, so the pointer stays valid there.
struct Text32 {
  char Text[32];
};

// "Shift+Control", "none", in the order the keys go down.
Text32 ModifierText(std::uint8_t modifiers) {
  // Zeroed, so the first strcat finds an empty string. The longest result, Shift+Control+Alt,
  // takes 17 characters and the terminator, which fits in 32.
  Text32 text{};
  const char* names[] = {"Shift", "Control", "Alt"};
  const std::uint8_t bits[] = {ModifierShift, ModifierControl, ModifierAlt};
  for (int i = 0; i < 3; ++i) {
    if ((modifiers & bits[i]) == 0) continue;
    if (text.Text[0] != '\0') std::strcat(text.Text, "+");
    std::strcat(text.Text, names[i]);
  }
  if (text.Text[0] == '\0') std::strcpy(text.Text, "none");
  return text;
}

// One line of description and one of the raw fields, indented. The
// description of an entry of `event` tells its timing as the dialog's row
// does; a sequence has no event (EventCount).
void PrintAction(std::FILE* out, const ControlSetList& list, const Action& action, ButtonEvent event) {
  // Kept as a number because a type may have no name: it is then headed Unknown type, and the
  // second line still gives its value.
  const unsigned type = static_cast<unsigned>(action.Type);
  char description[ActionDescriptionSize];
  ComposeEntryDescription(action, event, list, description, sizeof description);
  std::fprintf(out, "%s, %s:%s%s\n", action.IsEnabled() ? "enabled" : "disabled",
               type < static_cast<unsigned>(ActionTypeCount) ? ActionTypeNames[type] : "Unknown type",
               description[0] == ' ' ? "" : " ", description);

  std::fprintf(out, "        flags 0x%02X, type %u", action.Flags, type);
  switch (action.Type) {
    case ActionType::NoAction:
      break;
    case ActionType::RunProgram:
      std::fputs(", program ", out);
      PrintString(out, action.Run.Program);
      std::fputs(", parameters ", out);
      PrintString(out, action.Run.Parameters);
      std::fputs(", directory ", out);
      PrintString(out, action.Run.Directory);
      // A negative value turns into a large unsigned one: "unknown" too.
      std::fprintf(out, ", show command %d (%s)", action.Run.ShowCommand,
                   NameOr(ShowStateNames, ShowCommandCount, static_cast<unsigned>(action.Run.ShowCommand)));
      break;
    case ActionType::UseKeyboard: {
      char key[KeyNameBufferSize];
      GetKeyName(key, KeyNameBufferSize, action.Keys.VirtualKey);
      std::fprintf(out, ", virtual key 0x%02X (%s), modifiers 0x%02X (%s), stroke %u (%s)", action.Keys.VirtualKey, key,
                   action.Keys.Modifiers, ModifierText(action.Keys.Modifiers).Text,
                   static_cast<unsigned>(action.Keys.Stroke),
                   NameOr(KeyStrokeNames, KeyStrokeCount, static_cast<unsigned>(action.Keys.Stroke)));
      break;
    }
    case ActionType::UseMouse:
      std::fprintf(out, ", mouse data %u %u %u %u %u", action.Mouse.MouseData[0], action.Mouse.MouseData[1],
                   action.Mouse.MouseData[2], action.Mouse.MouseData[3], action.Mouse.MouseData[4]);
      break;
    case ActionType::ControlSetAction:
      std::fprintf(out, ", set index %ld (", static_cast<long>(action.Set.SetIndex));
      PrintSetName(out, list, action.Set.SetIndex);
      std::fprintf(out, "), mode %u (%s)", static_cast<unsigned>(action.Set.Mode),
                   NameOr(ControlSetModeNames, ControlSetModeCount, static_cast<unsigned>(action.Set.Mode)));
      break;
    case ActionType::WindowMessage:
      std::fprintf(out, ", target %u (%s), message %lu (0x%04lX), wParam %lu, lParam %ld",
                   static_cast<unsigned>(action.Window.Target),
                   NameOr(WindowTargetNames, WindowTargetCount, static_cast<unsigned>(action.Window.Target)),
                   static_cast<unsigned long>(action.Window.Message), static_cast<unsigned long>(action.Window.Message),
                   static_cast<unsigned long>(action.Window.WParam), static_cast<long>(action.Window.LParam));
      break;
  }
  // The unknown types carry no fields.
  std::fputc('\n', out);
}

// A disabled entry that still has an action counts as in use, so the dump shows it, marked
// disabled; only a disabled entry with NoAction is left out.
bool InUse(const Action& action) { return action.IsEnabled() || action.Type != ActionType::NoAction; }

void PrintKeyMap(std::FILE* out, const ControlSetList& list, const KeyMap& keys) {
  int used = 0;
  for (const KeyMapEntry& entry : keys.Entries) used += InUse(entry.Action) ? 1 : 0;
  std::fprintf(out, "  Key map: %d of %d entries in use\n", used, KeyMapSize);
  for (int i = 0; i < KeyMapSize; ++i) {
    const KeyMapEntry& entry = keys.Entries[i];
    if (!InUse(entry.Action)) continue;
    // Button and Event are printed as the entry stores them, by plain number when the value lies
    // outside the name table.
    if (entry.Button < ButtonCount)
      std::fprintf(out, "    %s", ButtonNames[entry.Button]);
    else
      std::fprintf(out, "    button %u", entry.Button);
    if (entry.Event < EventCount)
      std::fprintf(out, " %s: ", EventNames[entry.Event]);
    else
      std::fprintf(out, " event %u: ", entry.Event);
    // The event passed on comes from the entry's position, not from its stored Event: i %
    // EventCount always lies within the known events, while the stored value need not.
    PrintAction(out, list, entry.Action, static_cast<ButtonEvent>(i % EventCount));
  }
}

void PrintSequences(std::FILE* out, const ControlSetList& list, const SequenceMap& sequences) {
  std::fprintf(out, "  Sequences: %lu\n", static_cast<unsigned long>(sequences.Count));
  for (std::uint32_t i = 0; i < sequences.Count; ++i) {
    const Sequence& sequence = sequences.Items[i];
    // The text is owned here and released right after printing. Null, when memory runs out, shows
    // as ?, and the dump goes on with the raw codes below.
    char* text = FormatSequence(sequence);
    std::fprintf(out, "    %lu: %s: ", static_cast<unsigned long>(i),
                 text == nullptr   ? "?"
                 : text[0] == '\0' ? "(no buttons)"
                                   : text);
    ReleaseString(text);
    PrintAction(out, list, sequence.Action, EventCount);
    std::fputs("        buttons", out);
    // The raw codes include what FormatSequence leaves out: for codes 3 and 70 the text above
    // names just the first, while this line reads 3 70. Buttons is tested for null before each
    // read.
    for (std::uint32_t b = 0; b < sequence.Length && sequence.Buttons != nullptr; ++b)
      std::fprintf(out, " %u", sequence.Buttons[b]);
    std::fputc('\n', out);
  }
}

void PrintSet(std::FILE* out, const ControlSetList& list, std::int32_t index) {
  // The index is not checked here: it must lie within 0 to Count - 1, as the loop in
  // DumpConfiguration ensures.
  const ControlSet& set = *list.Items[index];
  std::fprintf(out, "\nSet %ld: ", static_cast<long>(index));
  PrintString(out, set.Name);
  std::fprintf(out, "\n  Timeout: %lu ms\n  Suppress mode: %u (%s)\n",
               static_cast<unsigned long>(set.Sequences.Timeout), static_cast<unsigned>(set.Sequences.Suppress),
               SuppressName(set.Sequences.Suppress));
  PrintKeyMap(out, list, set.Keys);
  PrintSequences(out, list, set.Sequences);
}

void PrintProcessMap(std::FILE* out, const ControlSetList& list) {
  std::fprintf(out, "\nProcess map: %ld entries\n", static_cast<long>(list.Processes.Count));
  for (std::int32_t i = 0; i < list.Processes.Count; ++i) {
    const ProcessMapEntry& entry = list.Processes.Items[i];
    std::fprintf(out, "  %ld: ", static_cast<long>(i));
    PrintString(out, entry.PathSuffix);
    std::fprintf(out, " selects set %ld ", static_cast<long>(entry.SetIndex));
    PrintSetName(out, list, entry.SetIndex);
    std::fputc('\n', out);
  }
}

// The settings of the block after the process map, as the dialog words
// them, with the keys of the text form.
void PrintSettings(std::FILE* out, const ConfigSettings& settings, bool damaged) {
  // The damaged case is tested first, since settings put back to their defaults would also pass
  // AtDefaults and hide the damage.
  std::fprintf(out, "\nSettings:%s\n",
               damaged                 ? " the block is damaged, so all are at their defaults"
               : settings.AtDefaults() ? " all at their defaults"
                                       : "");
  std::fprintf(out, "  Switch sets when the program in front changes (follow_foreground): %s\n",
               settings.FollowForeground ? "yes" : "no");
  std::fprintf(out, "  When no program matches (when_nothing_matches): %s\n",
               settings.WhenNothingMatches == NoMatchRule::KeepActive ? "keep the active set" : "use the default set");
  std::fprintf(out, "  Show the set's name on the screen when the set changes (note_on_set_change): %s\n",
               settings.NoteOnSetChange ? "yes" : "no");
  std::fprintf(out, "  How long the note stays (note_duration_ms): %lu ms\n",
               static_cast<unsigned long>(settings.NoteDurationMs));
  const std::uint8_t* record = settings.UnknownRecords;
  const std::uint8_t* end = record + settings.UnknownSize;
  // A record is a 2-byte tag, a 4-byte length and that many bytes of content, so fewer than 6
  // remaining bytes cannot hold another. In a block of 10 bytes with length 4, the step is 6 + 4
  // and the loop ends exactly at end.
  while (record != nullptr && end - record >= 6) {
    const std::uint32_t length = LoadU32(record + 2);
    // The length is compared with what is left after the 6-byte head before record moves, because
    // a huge length would otherwise carry it past the end. The loop condition keeps the
    // subtraction from going below zero.
    if (length > static_cast<std::size_t>(end - record) - 6) break;
    std::fprintf(out, "  A record of a newer build, kept as it is: tag %u, %lu bytes", LoadU16(record),
                 static_cast<unsigned long>(length));
    for (std::uint32_t i = 0; i < length && i < 32; ++i)
      std::fprintf(out, "%s%02X", i == 0 ? ": " : " ", record[6 + i]);
    std::fputs(length > 32 ? " ...\n" : "\n", out);
    record += 6 + length;
  }
}

// The size and the header fields as stored, before any check: as many of
// the version, the set count and the current index as the file holds.
void PrintHeader(std::FILE* out, const std::uint8_t* data, std::size_t size) {
  std::fprintf(out, "Size: %lu bytes\n", static_cast<unsigned long>(size));
  ConfigReader file(data, size);
  std::uint8_t version = 0;
  std::int32_t setCount = 0;
  std::int32_t current = 0;
  // The chain stops at the first field the file is too short for, so fields counts how many were
  // read: a file of 3 bytes yields the version alone and gives 1.
  const int fields = !file.ReadU8(version) ? 0 : !file.ReadI32(setCount) ? 1 : !file.ReadI32(current) ? 2 : 3;
  if (fields >= 1) {
    std::fprintf(out, "Version: %u", version);
    // The format promises that newer files keep the fields it knows.
    if (version > ConfigFormatVersion)
      std::fprintf(out, " (newer than version %u, which this cfgtool knows; read as version %u)", ConfigFormatVersion,
                   ConfigFormatVersion);
    std::fputc('\n', out);
  }
  if (fields >= 2) std::fprintf(out, "Stored set count: %ld\n", static_cast<long>(setCount));
  if (fields >= 3) std::fprintf(out, "Stored current index: %ld\n", static_cast<long>(current));
}

}  // namespace

const char* NotARegularFile(const char* path) { return SpecialPathKindName(ExaminePath(path, nullptr)); }

bool DumpConfiguration(const char* path, std::FILE* out, std::FILE* err) {
  if (const char* kind = NotARegularFile(path)) {
    std::fprintf(err, "cfgtool: %s is %s, not a regular file; it was not opened\n", path, kind);
    return false;
  }
  // Read once: the header lines and the load come from the same bytes. A file
  // that cannot be read (or is over the size limit) shows nothing but why.
  LoadReport report{};
  std::size_t size = 0;
  // The buffer belongs to this function from here on and is released with delete[] after the load;
  // a null result leaves its reason in report.Message and nothing to release.
  std::uint8_t* data = ReadConfigurationFile(path, &size, &report);
  if (data == nullptr) {
    std::fprintf(err, "cfgtool: %s: %s\n", path, report.Message);
    return false;
  }
  std::fprintf(out, "Configuration file: %s\n", path);
  // A save replaces the file under this name only (atomically, as a new
  // file): its other names would keep the old configuration.
  if (const std::uint32_t links = LinkCount(path); links > 1)
    std::fprintf(out,
                 "Hard links: %lu names lead to this file; a save gives this name a new file, and the other "
                 "names keep the old one\n",
                 static_cast<unsigned long>(links));
  PrintHeader(out, data, size);
  ControlSetList list;
  // A failure is not acted on at once: whatever reached the list is printed first, and loaded then
  // decides the closing lines and the return value.
  const bool loaded = LoadConfigurationBytes(list, data, size, &report);
  delete[] data;
  std::fprintf(out, "Control sets read: %ld\n", static_cast<long>(list.Count));
  if (list.Count > 0) std::fprintf(out, "Current index: %ld\n", static_cast<long>(list.Current));
  for (std::int32_t i = 0; i < list.Count; ++i) PrintSet(out, list, i);
  // A process map cut short keeps its whole entries.
  if (loaded || list.Processes.Count > 0)
    PrintProcessMap(out, list);
  else if (list.Count > 0)
    std::fputs("\nProcess map: not read\n", out);
  if (report.SetsWhole) PrintSettings(out, list.Settings, !loaded);

  std::fputc('\n', out);
  if (loaded) {
    std::fputs("The file loaded completely.\n", out);
    // A complete load can still carry a message; it is then a note on out and does not change the
    // result.
    if (report.Message[0] != '\0')
      std::fprintf(out, "Note: %s (byte offset %llu)\n", report.Message,
                   static_cast<unsigned long long>(report.Offset));
  } else {
    std::fputs("The file did not load completely; what could be read is shown above.\n", out);
    std::fprintf(err, "cfgtool: %s: %s, at byte offset %llu\n", path,
                 report.Message[0] != '\0' ? report.Message : "the file did not load",
                 static_cast<unsigned long long>(report.Offset));
  }
  return loaded;
}

int RunDumpCommand(const CfgToolCall& call) {
  CfgToolArguments arguments;
  if (!TakeArguments(call, nullptr, 1, arguments)) return CfgToolUsage;
  // Help must be tested before Files is used: with --help alone TakeArguments succeeds and
  // Files[0] is null.
  if (arguments.Help) {
    PrintCommandUsage(call.Name, call.Out);
    return CfgToolOk;
  }
  return DumpConfiguration(arguments.Files[0], call.Out, call.Err) ? CfgToolOk : CfgToolNotLoaded;
}
