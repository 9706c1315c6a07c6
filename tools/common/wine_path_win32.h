// The Windows form of a Unix path inside a Wine process, for the tools and
// the tests that are handed paths by scripts running outside Wine.
#pragma once

#include <windows.h>

#include <string>

// A Unix path (/tmp/x) in the Windows form that names the same file inside a
// Wine process, asked of Wine itself, in UTF-8 (as the tools and the storage
// calls take paths); any other path is left alone, and so is every path on
// Windows.
inline std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  using DosNameFunction = WCHAR*(CDECL*)(const char*);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  auto toDos = reinterpret_cast<DosNameFunction>(
      reinterpret_cast<void*>(kernel != nullptr ? GetProcAddress(kernel, "wine_get_dos_file_name") : nullptr));
  if (toDos == nullptr) return path;
  WCHAR* wide = toDos(path.c_str());
  if (wide == nullptr) return path;
  char narrow[MAX_PATH * 4] = {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
  HeapFree(GetProcessHeap(), 0, wide);
  return length > 0 ? std::string(narrow) : path;
}
