#include "tools/remote-host/host_script.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "model/owned_string.h"
#include "storage/file_replace.h"
#include "text/name_tables.h"
#include "text/sequence_text.h"
#include "tools/common/utf8.h"

namespace {

// A word of the user's as a message shows it: bytes that are not printable
// text (control characters, bytes that are not UTF-8) as \xNN, so that a bad
// script or command line shows what it holds.
std::string EscapedWord(const std::string& word) {
  std::string shown;
  const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
  const std::size_t size = word.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char c = bytes[i];
    // The length of a well-formed UTF-8 sequence starting here, 0 if none.
    std::size_t length = Utf8SequenceAt(bytes + i, size - i);
    if (length == 1 && (c < 0x20 || c == 0x7F)) length = 0;
    if (length == 0) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
      ++i;
    } else {
      shown.append(word, i, length);
      i += length;
    }
  }
  return shown;
}

std::string QuotedWord(const std::string& word) { return "\"" + EscapedWord(word) + "\""; }

// The carriage return counts as a blank, so lines that end in "\r\n" parse like those that end in
// "\n".
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The blank-separated words of a line.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // Blanks at the end of the line leave `start` at its end, and no word is added. As no word is
    // empty, DropComment and ParseHostScript can read a word's first character without a check.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// `length` decimal digits without sign, 1 to `maxDigits` of them (at most 9,
// so that the value fits); false for anything else, `value` then unchanged.
bool ParseDecimal(const char* text, std::size_t length, std::size_t maxDigits, std::uint32_t& value) {
  if (length == 0 || length > maxDigits) return false;
  std::uint32_t result = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    result = result * 10 + static_cast<std::uint32_t>(text[i] - '0');
  }
  value = result;
  return true;
}

// A number of milliseconds from 0 to MaxWaitMilliseconds.
bool ParseMilliseconds(const std::string& word, std::uint32_t& value) {
  std::uint32_t result = 0;
  // The limit is judged on the number, not on the count of digits, so leading zeros are accepted:
  // "000000150" is 150.
  if (!ParseDecimal(word.data(), word.size(), 9, result) || result > MaxWaitMilliseconds) return false;
  value = result;
  return true;
}

// Unlike ParseMilliseconds this has a lower bound too: the number must lie between
// MinHoldMilliseconds and MaxHoldMilliseconds, both included.
bool ParseHoldMilliseconds(const std::string& word, std::uint32_t& value) {
  std::uint32_t result = 0;
  if (!ParseDecimal(word.data(), word.size(), 9, result) || result < MinHoldMilliseconds ||
      result > MaxHoldMilliseconds)
    return false;
  value = result;
  return true;
}

// "0 to 59": the numbers that name buttons.
std::string ButtonNumbers() { return "0 to " + std::to_string(ButtonCount - 1); }

struct EventWord {
  const char* Word;
  HostEventKind Kind;
};

// ParseEvent lists these words again in its message for an unknown event and has a case for each
// kind, so a new entry here needs a change in both places.
constexpr EventWord EventWords[] = {
    {"push", HostEventKind::Push},   {"release", HostEventKind::Release}, {"hold", HostEventKind::Hold},
    {"press", HostEventKind::Press}, {"wait", HostEventKind::Wait},       {"configure", HostEventKind::Configure},
    {"echo", HostEventKind::Echo},
};

bool FindEventWord(const std::string& word, HostEventKind& kind) {
  for (const EventWord& candidate : EventWords) {
    if (EqualIgnoringAsciiCase(word.c_str(), candidate.Word)) {
      kind = candidate.Kind;
      return true;
    }
  }
  return false;
}

// Reads one event starting at words[at]; `at` moves past the words used. The
// text of echo is `echoText` when given (a script line keeps its spacing),
// otherwise the next word.
bool ParseEvent(const std::vector<std::string>& words, std::size_t& at, const std::string* echoText, HostEvent& event,
                std::string& error) {
  // "thread" before a button event: the event comes from a second thread.
  const bool otherThread = EqualIgnoringAsciiCase(words[at].c_str(), "thread");
  if (otherThread && ++at >= words.size()) {
    error = "thread needs a button event: push, release, hold or press and a button";
    return false;
  }
  const std::string& keyword = words[at];
  HostEventKind kind;
  if (!FindEventWord(keyword, kind)) {
    error = "unknown event " + QuotedWord(keyword) + " (push, release, hold, press, wait, configure, echo or thread)";
    return false;
  }
  if (otherThread && kind != HostEventKind::Push && kind != HostEventKind::Release && kind != HostEventKind::Hold &&
      kind != HostEventKind::Press) {
    error = "thread takes a button event (push, release, hold or press), not " + EscapedWord(keyword);
    return false;
  }
  ++at;
  event = HostEvent{kind, 0, 0, std::string(), otherThread};
  switch (kind) {
    case HostEventKind::Push:
    case HostEventKind::Release:
    case HostEventKind::Hold:
    case HostEventKind::Press:
      if (at >= words.size()) {
        error = keyword + " needs a button: its short name or its number " + ButtonNumbers();
        return false;
      }
      if (!ParseButtonName(words[at].c_str(), event.Button)) {
        error = "unknown button " + QuotedWord(words[at]) + " (a short name such as Vol+ or a number " +
                ButtonNumbers() + ")";
        return false;
      }
      ++at;
      return true;
    case HostEventKind::Wait:
      if (at >= words.size()) {
        error = "wait needs a number of milliseconds, or closed";
        return false;
      }
      if (EqualIgnoringAsciiCase(words[at].c_str(), "closed")) {
        event.Kind = HostEventKind::WaitClosed;
        ++at;
        return true;
      }
      if (!ParseMilliseconds(words[at], event.Milliseconds)) {
        error = "wait: " + QuotedWord(words[at]) + " is not a number of milliseconds from 0 to " +
                std::to_string(MaxWaitMilliseconds) + ", nor closed";
        return false;
      }
      ++at;
      return true;
    case HostEventKind::Configure:
      // "open" cannot begin an event, so "configure open" reads one way only.
      if (at < words.size() && EqualIgnoringAsciiCase(words[at].c_str(), "open")) {
        event.Kind = HostEventKind::ConfigureOpen;
        ++at;
      }
      return true;
    case HostEventKind::ConfigureOpen:
    case HostEventKind::WaitClosed:
      return false;  // no word of their own: read as configure open and wait closed
    case HostEventKind::Echo:
      if (echoText != nullptr) {
        event.Text = *echoText;
        at = words.size();
      } else if (at < words.size()) {
        event.Text = words[at++];
      }
      return true;
  }
  return false;
}

// Drops a comment: a '#' that starts the line or follows a blank starts a word.
void DropComment(std::vector<std::string>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    // "press Play # loud" keeps its first two words, but in "press Play#" the sign is inside a
    // word, which stays "Play#" and is then refused as a button.
    if (words[i][0] == '#') {
      words.resize(i);
      return;
    }
  }
}

// The text of an echo line: everything after the keyword and one run of blanks.
std::string EchoText(const std::string& line) {
  // Three scans pass the leading blanks, the keyword and the blanks after it; blanks at the end go
  // last. "  echo  a   b \r" gives "a   b" with its inner spacing kept, and a bare "echo" gives an
  // empty text.
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  while (i < line.size() && !IsBlank(line[i])) ++i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  std::size_t end = line.size();
  while (end > i && IsBlank(line[end - 1])) --end;
  return line.substr(i, end - i);
}

}  // namespace

bool ParseButtonName(const char* name, ButtonCode& button) {
  if (name == nullptr || name[0] == '\0') return false;
  // The short name is tried before the number, so a word that could be either, such as "1", means
  // the button with that short name.
  const ButtonCode code = ButtonFromShortName(name);
  if (code != NoButton) {
    button = code;
    return true;
  }
  // One or two digits: "07" is 7, "007" is no button.
  std::uint32_t value = 0;
  if (!ParseDecimal(name, std::strlen(name), 2, value) || value >= static_cast<std::uint32_t>(ButtonCount))
    return false;
  button = static_cast<ButtonCode>(value);
  return true;
}

bool ParseHostScript(const std::string& text, std::vector<HostEvent>& events, std::string& error) {
  std::vector<HostEvent> parsed;
  std::size_t start = 0;
  int lineNumber = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    ++lineNumber;
    start = end + 1;

    // A word would end at a NUL byte unseen, and a longer line is cut off
    // where the file was read no further.
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) {
      error = std::to_string(lineNumber) + ": a NUL byte at column " + std::to_string(nul + 1) +
              " (a script is text, one event a line)";
      return false;
    }
    if (line.size() > MaxScriptLineBytes) {
      error = std::to_string(lineNumber) + ": the line is longer than " + std::to_string(MaxScriptLineBytes) + " bytes";
      return false;
    }

    std::vector<std::string> words = SplitWords(line);
    if (words.empty() || words[0][0] == '#') continue;
    HostEventKind kind;
    const bool isEcho = FindEventWord(words[0], kind) && kind == HostEventKind::Echo;
    std::string echoText;
    if (isEcho)
      echoText = EchoText(line);
    else
      DropComment(words);
    std::size_t at = 0;
    HostEvent event;
    if (!ParseEvent(words, at, isEcho ? &echoText : nullptr, event, error)) {
      error = std::to_string(lineNumber) + ": " + error;
      return false;
    }
    if (at < words.size()) {
      error = std::to_string(lineNumber) + ": unexpected " + QuotedWord(words[at]) + " after " + EscapedWord(words[0]) +
              " (one event a line)";
      return false;
    }
    parsed.push_back(event);
  }
  events.insert(events.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
  return true;
}

bool LoadHostScript(const char* path, std::vector<HostEvent>& events, std::string& error) {
  // Looked at before opening: opening a FIFO can block, and a device can
  // give bytes without end.
  if (const char* kind = SpecialPathKindName(ExaminePath(path, nullptr))) {
    error = std::string(path) + ": is " + kind + ", not a regular file; it was not read";
    return false;
  }
  // Cleared first, so that a failed open that sets no code is reported as ENOENT and not as an
  // error left by an earlier call.
  errno = 0;
  std::FILE* file = OpenForReading(path);
  if (file == nullptr) {
    error = std::string(path) + ": cannot be read: " + std::strerror(errno != 0 ? errno : ENOENT);
    return false;
  }
  // A device may pass for a file by its name alone (under Wine it does).
  struct stat opened {};
  // This asks about the file that is now open, not about the path again, so the answer belongs to
  // the very bytes read below.
  if (fstat(fileno(file), &opened) == 0 && !S_ISREG(opened.st_mode)) {
    std::fclose(file);
    error = std::string(path) + ": is a device or other special file, not a regular file; it was not read";
    return false;
  }
  std::string text;
  char block[4096];
  std::size_t got;
  std::size_t lineLength = 0;  // of the last line read so far
  bool tooLarge = false;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    // Tested before the block is added, so `text` stays within MaxScriptBytes; a file of exactly
    // that size is accepted.
    if (text.size() + got > MaxScriptBytes) {
      tooLarge = true;
      break;
    }
    text.append(block, got);
    const std::size_t lastBreak = text.find_last_of('\n');
    // Measured on all the text so far, since one line can run over many blocks. For "ab\ncde" the
    // last newline is at 2, so the length is 6 - 2 - 1 = 3.
    lineLength = lastBreak == std::string::npos ? text.size() : text.size() - lastBreak - 1;
    // The parse reports that line; nothing after it would be read anyway.
    if (lineLength > MaxScriptLineBytes + 3) break;  // + 3: a byte-order mark
  }
  // Taken before fclose, which may change errno. Leaving the loop at one of the size limits is no
  // stream error and gives 0 here.
  const int reason = std::ferror(file) != 0 ? (errno != 0 ? errno : EIO) : 0;
  std::fclose(file);
  if (reason != 0) {
    error = std::string(path) + ": cannot be read: " + std::strerror(reason);
    return false;
  }
  if (tooLarge) {
    error = std::string(path) + ": is larger than " + std::to_string(MaxScriptBytes / (1024 * 1024)) +
            " MiB; it was not read";
    return false;
  }
  // Editors on Windows like to start a UTF-8 file with a byte-order mark.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (!ParseHostScript(text, events, error)) {
    // The message already starts with its line number, so the result reads like "keys.txt:3:
    // unknown event ...".
    error = std::string(path) + ":" + error;
    return false;
  }
  return true;
}

namespace {

// What the options of one command line have given so far.
struct ParsedLine {
  HostOptions Options;
  // The values alone cannot tell whether a hold option was given: one that repeats the default
  // must still be refused without --remote.
  bool HoldGiven = false;
};

bool SetHold(std::uint32_t& target, const std::string& value, bool& given) {
  given = true;
  return ParseHoldMilliseconds(value, target);
}

// One option of the command line. Adding an option is adding an entry.
struct HostOption {
  const char* Name;
  // Null for a flag; else the value's name in messages, and whether it is a
  // path (mapped before use).
  const char* Value;
  bool IsPath;
  // False when the value is not one the option takes.
  bool (*Apply)(ParsedLine& line, std::string value);
  // What a refused value should have been, for the message.
  const char* Wanted;
};

// A flag's function sets its field and returns that same true. The lambdas capture nothing, which
// is what lets them convert to the plain function pointer in Apply. A repeated option replaces its
// earlier value, except --script, which adds to a list.
const HostOption HostOptionTable[] = {
    {"--help", nullptr, false, [](ParsedLine& l, std::string) { return l.Options.Help = true; }, nullptr},
    {"-h", nullptr, false, [](ParsedLine& l, std::string) { return l.Options.Help = true; }, nullptr},
    {"/?", nullptr, false, [](ParsedLine& l, std::string) { return l.Options.Help = true; }, nullptr},
    {"--version", nullptr, false, [](ParsedLine& l, std::string) { return l.Options.Version = true; }, nullptr},
    {"--buttons", nullptr, false, [](ParsedLine& l, std::string) { return l.Options.Buttons = true; }, nullptr},
    {"--remote", nullptr, false, [](ParsedLine& l, std::string) { return l.Options.Remote = true; }, nullptr},
    {"--force", nullptr, false, [](ParsedLine& l, std::string) { return l.Options.Force = true; }, nullptr},
    {"--explain", nullptr, false, [](ParsedLine& l, std::string) { return l.Options.Explain = true; }, nullptr},
    {"--plugin", "PATH", true,
     [](ParsedLine& l, std::string v) {
       l.Options.Plugin = std::move(v);
       return true;
     },
     nullptr},
    {"--appdata", "DIR", true,
     [](ParsedLine& l, std::string v) {
       l.Options.AppData = std::move(v);
       return true;
     },
     nullptr},
    {"--script", "FILE", true,
     [](ParsedLine& l, std::string v) {
       l.Options.Scripts.push_back(std::move(v));
       return true;
     },
     nullptr},
    {"--record", "FILE", true,
     [](ParsedLine& l, std::string v) {
       l.Options.Record = std::move(v);
       return true;
     },
     nullptr},
    {"--hold-delay", "MS", false,
     [](ParsedLine& l, std::string v) { return SetHold(l.Options.HoldDelay, v, l.HoldGiven); },
     "a number of milliseconds"},
    {"--hold-repeat", "MS", false,
     [](ParsedLine& l, std::string v) { return SetHold(l.Options.HoldRepeat, v, l.HoldGiven); },
     "a number of milliseconds"},
};

// Option names must match exactly, letter case included, while event words are accepted in any
// case.
const HostOption* FindHostOption(const std::string& word) {
  for (const HostOption& option : HostOptionTable)
    if (word == option.Name) return &option;
  return nullptr;
}

}  // namespace

bool ParseHostCommandLine(int argc, const char* const* argv, HostOptions& options, std::string& error,
                          PathMapping mapPath) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.push_back(argv[i]);

  ParsedLine parsed;
  std::vector<HostEvent> commandLineEvents;
  std::size_t at = 0;
  while (at < words.size()) {
    const std::string& word = words[at];
    if (const HostOption* option = FindHostOption(word)) {
      ++at;
      if (option->Value == nullptr) {
        option->Apply(parsed, std::string());
        continue;
      }
      const bool present = at < words.size() && !words[at].empty();
      if (!present || !option->Apply(parsed, option->IsPath && mapPath != nullptr ? mapPath(words[at]) : words[at])) {
        if (option->Wanted != nullptr)
          error = word + " needs " + option->Wanted + " from " + std::to_string(MinHoldMilliseconds) + " to " +
                  std::to_string(MaxHoldMilliseconds);
        else
          error = word + " needs a value (" + option->Value + ")";
        return false;
      }
      ++at;
      continue;
    }
    if (word.size() > 1 && word[0] == '-' && word[1] == '-') {
      error = "unknown option " + QuotedWord(word);
      return false;
    }
    HostEvent event;
    if (!ParseEvent(words, at, nullptr, event, error)) return false;
    commandLineEvents.push_back(event);
  }

  HostOptions& result = parsed.Options;
  // The virtual remote is driven by the mouse alone; the rest is for a run.
  if (result.Remote && (!result.Scripts.empty() || !commandLineEvents.empty())) {
    error = "--remote opens the virtual remote and runs no events; give --script and events without it";
    return false;
  }
  if (result.Remote && result.Explain) {
    error = "--explain is for a run of events; the virtual remote has an \"Explain\" check box, on from the start";
    return false;
  }
  if (result.Force && result.Record.empty()) {
    error = "--force is for --record: it lets the recording replace an existing file";
    return false;
  }
  if (!result.Remote && (parsed.HoldGiven || !result.Record.empty())) {
    error = std::string(parsed.HoldGiven ? "--hold-delay and --hold-repeat are" : "--record is") +
            " for the virtual remote: add --remote";
    return false;
  }

  std::vector<HostEvent> events;
  for (const std::string& script : result.Scripts)
    if (!LoadHostScript(script.c_str(), events, error)) return false;
  events.insert(events.end(), std::make_move_iterator(commandLineEvents.begin()),
                std::make_move_iterator(commandLineEvents.end()));
  result.Events = std::move(events);
  options = std::move(result);
  return true;
}

const char* HostUsage() {
  return "usage: remote-host [--plugin PATH] [--appdata DIR] [--explain] [--script FILE]... [EVENT ...]\n"
         "       remote-host --remote [--plugin PATH] [--appdata DIR] [--hold-delay MS]\n"
         "                   [--hold-repeat MS] [--record FILE [--force]]\n"
         "       remote-host --buttons | --help | --version\n"
         "  Loads a plug-in as the remote-control host does and replays button events,\n"
         "  or with --remote opens the virtual remote: a window of the 60 buttons.\n"
         "  --plugin PATH   the plug-in DLL (default: Tobrelfin.dll beside remote-host.exe)\n"
         "  --appdata DIR   sets \"AppData\" to DIR before the plug-in is loaded\n"
         "  --script FILE   events from FILE, one a line, # comments; given more than once,\n"
         "                  the scripts run in that order, before the events of the command line\n"
         "  --explain       under each event, why the plug-in did what it did (its\n"
         "                  ExplainLastEvent export; a plug-in without it explains nothing)\n"
         "  --buttons       lists the 60 buttons: number, short name, long name\n"
         "  events: push NAME | release NAME | hold NAME | press NAME (push, then release)\n"
         "          wait MS (at most 600000) | configure | echo TEXT\n"
         "          configure open (the script goes on while the dialog is open; its button\n"
         "          events come through the dialog's message loop) | wait closed (until it closes)\n"
         "          thread EVENT (a push, release, hold or press from a second thread)\n"
         "  NAME is a button's short name in any letter case (1, Vol+, LClk, Play) or its\n"
         "  number 0 to 59. After each button event the test window's messages are shown\n"
         "  for 150 ms.\n"
         "  --remote         the virtual remote: press its buttons with the mouse; point at\n"
         "                   one to see what it does in the active set (cfgtool sheet\n"
         "                   draws every set, to print)\n"
         "  --hold-delay MS  a held button sends Held after MS ms (default 500)\n"
         "  --hold-repeat MS and then every MS ms (default 250)\n"
         "  --record FILE    writes the session as a script for --script; an existing FILE\n"
         "                   only with --force, and never the plug-in's configuration file\n"
         "  Exit status: 0 done, 2 a wrong command line or script, 3 the plug-in cannot be\n"
         "  loaded, 4 no test window (no display), 5 the test window was destroyed.\n";
}

std::string ButtonList() {
  std::string list;
  char line[96];
  for (int button = 0; button < ButtonCount; ++button) {
    // Short names are padded to six columns, which lines up the long names; a longer short name
    // would push its own row to the right. A row holds at most 95 bytes, newline included.
    std::snprintf(line, sizeof line, "%2d  %-6s %s\n", button, ButtonShortNames[button], ButtonNames[button]);
    list += line;
  }
  return list;
}
