// A program for a RunProgram action to start. It leaves marker.txt in its
// working directory: one argument per line, then "cwd=" and that directory.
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
  std::fprintf(file, "cwd=%s\n", directory);
  std::fclose(file);
  return MoveFileExA("marker.tmp", "marker.txt", MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
