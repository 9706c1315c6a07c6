/*
 * Formats log text, writes it to standard output and hands it line by line to an optional sink;
 * the other functions turn button results and window messages into the words of those lines. Print
 * and PrintTimed build the complete string first and pass it to Emit, the one place that writes.
 * The start tick and the sink are file-wide state, set through StartRunClock and SetLogLineSink.
 */
#include "tools/remote-host/host_log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "text/key_names.h"
#include "text/name_tables.h"
#include "tools/common/key_messages_win32.h"
#include "tools/remote-host/explanation_text.h"

namespace {

DWORD RunStart = 0;
LogLineSink Sink = nullptr;

std::string FormatArguments(const char* format, va_list arguments) {
  // vsnprintf uses up the list it is given, so the first try works on a copy and the original is
  // left for the second. A text of up to 511 bytes fits the stack buffer; a longer one is
  // formatted again into a buffer of its exact size plus the terminator.
  va_list copy;
  va_copy(copy, arguments);
  char small[512];
  const int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) return std::string();
  if (static_cast<std::size_t>(length) < sizeof small) return std::string(small, static_cast<std::size_t>(length));
  std::vector<char> large(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(large.data(), large.size(), format, arguments);
  return std::string(large.data(), static_cast<std::size_t>(length));
}

void Emit(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  if (Sink == nullptr) return;
  // A final newline gives the sink no extra empty line: after "a\n" `start` is 2, the size of the
  // text, and the loop ends. An empty line in the middle does arrive, as an empty string.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    Sink(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string KeyName(WPARAM key) {
  char name[KeyNameBufferSize];
  if (GetKeyName(name, KeyNameBufferSize, static_cast<std::uint8_t>(key)) == 0) return "?";
  return name;
}

// Messages the system generates for any window, not posted by anyone.
bool IsHousekeeping(UINT message) {
  return message == WM_PAINT || message == WM_TIMER || message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE ||
         message == WM_MOUSELEAVE || message == WM_NCMOUSELEAVE || message == WM_MOUSEHOVER ||
         message == 0x0118;  // the caret's system timer
}

}  // namespace

void StartRunClock() { RunStart = GetTickCount(); }

// Unsigned subtraction keeps the difference right when the tick count wraps around, about every
// 49.7 days.
DWORD RunClock() { return GetTickCount() - RunStart; }

void SetLogLineSink(LogLineSink sink) { Sink = sink; }

void Print(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string text = FormatArguments(format, arguments);
  va_end(arguments);
  Emit(text);
}

void PrintTimed(const char* format, ...) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%6lu ms] ", static_cast<unsigned long>(RunClock()));
  va_list arguments;
  va_start(arguments, format);
  const std::string text = FormatArguments(format, arguments);
  va_end(arguments);
  Emit(stamp + text);
}

void PrintExplanation(ExplainFunction explain) {
  if (explain == nullptr) return;
  // The line goes in through %s, so a percent sign in the plug-in's text is printed and not read
  // as a format.
  for (const std::string& line : ExplanationLines(explain)) PrintTimed("  plug-in: %s\n", line.c_str());
}

std::string DescribeButtonEvent(ButtonCode button, ButtonEvent event, std::uint32_t result) {
  const std::string subject = std::string(ButtonNames[button]) + " " + EventNames[event] + ": ";
  if (result == 1) return subject + "consumed";
  if (result == 0) return subject + "passed on";
  return subject + "HandleKey returned " + std::to_string(result);
}

const char* ClosingMessageName(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_CLOSE:
      return "WM_CLOSE";
    case WM_DESTROY:
      return "WM_DESTROY";
    case WM_NCDESTROY:
      return "WM_NCDESTROY";
    case WM_QUIT:
      return "WM_QUIT";
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so they are masked off: 0xF063 still
      // counts as SC_CLOSE, 0xF060.
      return (wParam & 0xFFF0) == SC_CLOSE ? "WM_SYSCOMMAND SC_CLOSE" : nullptr;
    default:
      return nullptr;
  }
}

bool IsKeyMessage(UINT message) { return KeyMessageName(message) != nullptr; }

std::string DescribeQueuedMessage(const MSG& msg, bool& closing) {
  const UINT message = msg.message;
  // Cleared before the first return, so the caller gets a valid answer for housekeeping and key
  // messages too.
  closing = false;
  if (IsHousekeeping(message)) return std::string();
  char text[160];
  if (const char* keyMessage = KeyMessageName(message)) {
    // The character messages carry a character code, the others a virtual key.
    const bool character =
        message == WM_CHAR || message == WM_SYSCHAR || message == WM_DEADCHAR || message == WM_SYSDEADCHAR;
    const unsigned code = static_cast<unsigned>(msg.wParam);
    if (!character)
      std::snprintf(text, sizeof text, "%s %s (0x%02X)", keyMessage, KeyName(msg.wParam).c_str(), code);
    else if (code >= 0x20 && code < 0x7F)
      std::snprintf(text, sizeof text, "%s '%c'", keyMessage, static_cast<char>(code));
    else
      std::snprintf(text, sizeof text, "%s 0x%02X", keyMessage, code);
    return text;
  }
  // Closing names are tried first, then the two private ranges: 0x8001 becomes WM_APP+1 and 0x0405
  // becomes WM_USER+5. A number from 0xC000 up lies outside both and is shown as it is.
  char label[64];
  if (const char* closingName = ClosingMessageName(message, msg.wParam)) {
    std::snprintf(label, sizeof label, "%s", closingName);
    closing = true;
  } else if (message >= WM_APP && message <= 0xBFFF) {
    std::snprintf(label, sizeof label, "WM_APP+%u (0x%04X)", message - WM_APP, message);
  } else if (message >= WM_USER && message < WM_APP) {
    std::snprintf(label, sizeof label, "WM_USER+%u (0x%04X)", message - WM_USER, message);
  } else {
    std::snprintf(label, sizeof label, "message 0x%04X", message);
  }
  std::snprintf(text, sizeof text, "%s wParam %lu lParam %ld", label, static_cast<unsigned long>(msg.wParam),
                static_cast<long>(msg.lParam));
  return text;
}
