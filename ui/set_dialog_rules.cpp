#include "ui/set_dialog_rules.h"

#include <cstring>

namespace {
// The range from tab to carriage return also takes in line feed, vertical tab and form feed,
// whatever the locale.
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

AddSetOutcome AddSetByName(ControlSetList& sets, const char* name, const ControlSet* source) {
  if (name == nullptr || name[0] == '\0') return AddSetOutcome::NoName;
  if (sets.FindByName(name) >= 0) return AddSetOutcome::NameInUse;
  const ControlSet* added = source != nullptr ? sets.AddCopy(name, *source) : sets.AddNamed(name);
  return added != nullptr ? AddSetOutcome::Added : AddSetOutcome::OutOfMemory;
}

TimeoutText ReadTimeoutText(const char* text) {
  const TimeoutText invalid = {TimeoutTextKind::Invalid, 0};
  if (text == nullptr || *text == '\0') return {TimeoutTextKind::Empty, 0};
  while (IsWhiteSpace(*text)) ++text;
  // A negative timeout would wrap to some 49 days; refuse it rather than guess.
  if (*text == '-') return invalid;
  if (*text == '+') ++text;
  if (!IsDigit(*text)) return invalid;
  std::uint64_t value = 0;
  for (; IsDigit(*text); ++text) {
    value = value * 10 + static_cast<std::uint64_t>(*text - '0');
    // Tested after each digit, so the 64-bit value cannot overflow before it is refused:
    // 4294967295 passes, 4294967296 fails at its last digit. " +250ms" reads as 250.
    if (value > UINT32_MAX) return invalid;
  }
  return {TimeoutTextKind::Number, static_cast<std::uint32_t>(value)};
}

void ComposeDeleteQuestion(char* buffer, std::size_t size, const char* name) {
  static const char head[] = "Are you sure you want to delete control set \"";
  static const char tail[] = "\"?";
  if (size == 0) return;
  const std::size_t headLength = sizeof head - 1;
  const std::size_t tailLength = sizeof tail - 1;
  // Keeps the unsigned subtraction below from wrapping. The fixed parts take 45 and 2 characters,
  // so 48 bytes are the least that hold the question, with an empty name; 1024 bytes leave room
  // for a name of 976.
  if (size <= headLength + tailLength) {
    buffer[0] = '\0';
    return;
  }
  const std::size_t room = size - 1 - headLength - tailLength;
  std::size_t nameLength = name != nullptr ? std::strlen(name) : 0;
  if (nameLength > room) nameLength = room;
  std::memcpy(buffer, head, headLength);
  if (nameLength > 0) std::memcpy(buffer + headLength, name, nameLength);
  // The extra byte copies the terminator of `tail`, which ends the whole text.
  std::memcpy(buffer + headLength + nameLength, tail, tailLength + 1);
}

// The result points into `path`, so it lives only as long as that buffer. "C:\Games\a.exe" gives
// "\Games\a.exe".
const char* PathWithoutDrive(const char* path) {
  const char* colon = std::strchr(path, ':');
  return colon != nullptr ? colon + 1 : path;
}

bool HasColon(const char* text) { return std::strchr(text, ':') != nullptr; }

bool RebuildProcessMap(ControlSetList& sets, const ProcessRowText* rows, std::size_t count) {
  // Built aside and swapped in, so that running out of memory half-way
  // leaves the map as it was.
  ProcessMap rebuilt;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t found = sets.FindByName(rows[i].SetName);
    if (rebuilt.Add(rows[i].Path != nullptr ? rows[i].Path : "", found >= 0 ? found : 0) == nullptr) return false;
  }
  // Reached only when every row was added; `rebuilt` then holds the former map and goes out of
  // scope with it.
  sets.Processes.Swap(rebuilt);
  return true;
}

TimeoutText ReadNoteDurationText(const char* text) {
  TimeoutText read = ReadTimeoutText(text);
  if (read.Kind == TimeoutTextKind::Number && !ConfigSettings::IsNoteDurationAllowed(read.Milliseconds))
    read.Kind = TimeoutTextKind::Invalid;
  return read;
}
