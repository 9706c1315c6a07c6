/*
 * Converts text between UTF-16 and UTF-8 with pairs of calls, one that measures and one that
 * fills, and switches the console's output to UTF-8 for the life of the process. The code page
 * found before the switch is kept in one static; 0 there means that there is nothing to put back
 * at exit.
 */
#include "tools/common/tool_text_win32.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>

namespace {
UINT ConsoleCodePage = 0;

void RestoreConsoleCodePage() {
  if (ConsoleCodePage != 0) SetConsoleOutputCP(ConsoleCodePage);
}

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}
}  // namespace

std::vector<std::string> Utf8CommandLine() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8Text(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::wstring WideText(const std::string& text) {
  if (text.empty()) return std::wstring();
  UINT codePage = CP_UTF8;
  int length =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // One malformed byte makes the strict measuring call return 0, so the whole text, not just that
  // byte, is read again in the ANSI code page.
  if (length == 0) {
    codePage = CP_ACP;
    length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

std::string Utf8Text(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // With -1 as input length the count includes the terminator: 1 is an empty text and 0 a failure.
  if (length <= 1) return std::string();
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &narrow[0], length, nullptr, nullptr);
  narrow.pop_back();  // the terminator
  return narrow;
}

void UseUtf8Console() {
  if (ConsoleCodePage != 0 || !(IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE))) return;
  ConsoleCodePage = GetConsoleOutputCP();
  if (ConsoleCodePage == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) {
    ConsoleCodePage = 0;
    return;
  }
  std::atexit(RestoreConsoleCodePage);
}
