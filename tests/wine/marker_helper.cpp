// A program for a RunProgram action to start. It leaves marker.txt in its
// working directory: one argument per line, then "cwd=" and that directory,
// then "show=" and the show command it was started with (-1 for none).
// Written under another name and renamed, so a reader never sees half a file.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char directory[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, directory);
  std::FILE* file = std::fopen("marker.tmp", "wb");
  if (file == nullptr) return 1;
  for (int i = 1; i < __argc; ++i) std::fprintf(file, "%s\n", __argv[i]);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
  std::fprintf(file, "cwd=%s\nshow=%d\n", directory, show);
  std::fclose(file);
  return MoveFileExA("marker.tmp", "marker.txt", MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
