#include "tools/remote-host/host_script.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "model/owned_string.h"
#include "ui/sequence_text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The blank-separated words of a line.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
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
  if (!ParseDecimal(word.data(), word.size(), 9, result) || result > MaxWaitMilliseconds) return false;
  value = result;
  return true;
}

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
  const std::string& keyword = words[at];
  HostEventKind kind;
  if (!FindEventWord(keyword, kind)) {
    error = "unknown event \"" + keyword + "\" (push, release, hold, press, wait, configure or echo)";
    return false;
  }
  ++at;
  event = HostEvent{kind, 0, 0, std::string()};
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
        error = "unknown button \"" + words[at] + "\" (a short name such as Vol+ or a number " + ButtonNumbers() + ")";
        return false;
      }
      ++at;
      return true;
    case HostEventKind::Wait:
      if (at >= words.size()) {
        error = "wait needs a number of milliseconds";
        return false;
      }
      if (!ParseMilliseconds(words[at], event.Milliseconds)) {
        error = "wait: \"" + words[at] + "\" is not a number of milliseconds from 0 to " +
                std::to_string(MaxWaitMilliseconds);
        return false;
      }
      ++at;
      return true;
    case HostEventKind::Configure:
      return true;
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
    if (words[i][0] == '#') {
      words.resize(i);
      return;
    }
  }
}

// The text of an echo line: everything after the keyword and one run of blanks.
std::string EchoText(const std::string& line) {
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
      error =
          std::to_string(lineNumber) + ": unexpected \"" + words[at] + "\" after " + words[0] + " (one event a line)";
      return false;
    }
    parsed.push_back(event);
  }
  events.insert(events.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
  return true;
}

bool LoadHostScript(const char* path, std::vector<HostEvent>& events, std::string& error) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    error = std::string(path) + ": cannot be read";
    return false;
  }
  std::string text;
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = std::string(path) + ": cannot be read";
    return false;
  }
  if (!ParseHostScript(text, events, error)) {
    error = std::string(path) + ":" + error;
    return false;
  }
  return true;
}

bool ParseHostCommandLine(int argc, const char* const* argv, HostOptions& options, std::string& error,
                          PathMapping mapPath) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.push_back(argv[i]);

  std::vector<HostEvent> commandLineEvents;
  bool holdGiven = false;
  std::size_t at = 0;
  while (at < words.size()) {
    const std::string& word = words[at];
    if (word == "--help" || word == "-h" || word == "/?") {
      options.Help = true;
      ++at;
      continue;
    }
    if (word == "--plugin" || word == "--appdata" || word == "--script") {
      if (at + 1 >= words.size() || words[at + 1].empty()) {
        error = word + " needs a value";
        return false;
      }
      std::string& target = word == "--plugin"    ? options.Plugin
                            : word == "--appdata" ? options.AppData
                                                  : options.Script;
      target = mapPath != nullptr ? mapPath(words[at + 1]) : words[at + 1];
      at += 2;
      continue;
    }
    if (word == "--remote") {
      options.Remote = true;
      ++at;
      continue;
    }
    if (word == "--record") {
      if (at + 1 >= words.size() || words[at + 1].empty()) {
        error = word + " needs a value";
        return false;
      }
      options.Record = mapPath != nullptr ? mapPath(words[at + 1]) : words[at + 1];
      at += 2;
      continue;
    }
    if (word == "--hold-delay" || word == "--hold-repeat") {
      std::uint32_t& target = word == "--hold-delay" ? options.HoldDelay : options.HoldRepeat;
      if (at + 1 >= words.size() || !ParseHoldMilliseconds(words[at + 1], target)) {
        error = word + " needs a number of milliseconds from " + std::to_string(MinHoldMilliseconds) + " to " +
                std::to_string(MaxHoldMilliseconds);
        return false;
      }
      holdGiven = true;
      at += 2;
      continue;
    }
    if (word.size() > 1 && word[0] == '-' && word[1] == '-') {
      error = "unknown option \"" + word + "\"";
      return false;
    }
    HostEvent event;
    if (!ParseEvent(words, at, nullptr, event, error)) return false;
    commandLineEvents.push_back(event);
  }

  // The virtual remote is driven by the mouse alone; the rest is for a run.
  if (options.Remote && (!options.Script.empty() || !commandLineEvents.empty())) {
    error = "--remote opens the virtual remote and runs no events; give --script and events without it";
    return false;
  }
  if (!options.Remote && (holdGiven || !options.Record.empty())) {
    error = std::string(holdGiven ? "--hold-delay and --hold-repeat are" : "--record is") +
            " for the virtual remote: add --remote";
    return false;
  }

  std::vector<HostEvent> events;
  if (!options.Script.empty() && !LoadHostScript(options.Script.c_str(), events, error)) return false;
  events.insert(events.end(), std::make_move_iterator(commandLineEvents.begin()),
                std::make_move_iterator(commandLineEvents.end()));
  options.Events = std::move(events);
  return true;
}

const char* HostUsage() {
  return "usage: remote-host [--plugin PATH] [--appdata DIR] [--script FILE] [EVENT ...]\n"
         "       remote-host --remote [--plugin PATH] [--appdata DIR] [--hold-delay MS]\n"
         "                   [--hold-repeat MS] [--record FILE]\n"
         "  Loads a plug-in as the remote-control host does and replays button events,\n"
         "  or with --remote opens the virtual remote: a window of the 60 buttons.\n"
         "  --plugin PATH   the plug-in DLL (default: Tobrelfin.dll beside remote-host.exe)\n"
         "  --appdata DIR   sets \"AppData\" to DIR before the plug-in is loaded\n"
         "  --script FILE   events from FILE, one a line, # comments; they run before\n"
         "                  the events of the command line\n"
         "  events: push NAME | release NAME | hold NAME | press NAME (push, then release)\n"
         "          wait MS | configure | echo TEXT\n"
         "  NAME is a button's short name in any letter case (1, Vol+, LClk, Play) or its\n"
         "  number 0 to 59.\n"
         "  --remote         the virtual remote: press its buttons with the mouse\n"
         "  --hold-delay MS  a held button sends Held after MS ms (default 500)\n"
         "  --hold-repeat MS and then every MS ms (default 250)\n"
         "  --record FILE    writes the session as a script for --script\n";
}
