// A program with one top-level window, so that a test has a foreground window
// of another process. Its first argument is a folder: it writes ready.txt there
// with its window handle once the window is shown, and rewrites messages.txt
// with one line "message wParam lParam" for every message from WM_APP up that
// the window receives. Files are renamed into place, never seen half-written.
// A second argument, a window handle of another process, makes its window a
// child of that window instead, as a Store app's window is a child of its
// frame host's.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string folder;
std::string received;

void WriteFile(const char* name, const std::string& text) {
  const std::string temporary = folder + "\\" + name + ".tmp";
  const std::string final = folder + "\\" + name;
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  MoveFileExA(temporary.c_str(), final.c_str(), MOVEFILE_REPLACE_EXISTING);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_APP && message <= 0xBFFF) {
    char line[64];
    std::snprintf(line, sizeof line, "%u %u %ld\n", message, static_cast<unsigned>(wParam), static_cast<long>(lParam));
    received += line;
    WriteFile("messages.txt", received);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 2) return 2;
  folder = __argv[1];

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "TobrelfinWindowHelper";
  if (RegisterClassA(&windowClass) == 0) return 3;
  HWND parent =
      __argc >= 3 ? reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(__argv[2], nullptr, 10))) : nullptr;
  HWND window = parent != nullptr
                    ? CreateWindowExA(0, windowClass.lpszClassName, "Tobrelfin window helper", WS_CHILD | WS_VISIBLE,
                                      10, 10, 200, 100, parent, nullptr, instance, nullptr)
                    : CreateWindowExA(0, windowClass.lpszClassName, "Tobrelfin window helper", WS_OVERLAPPEDWINDOW, 100,
                                      100, 300, 200, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 4;
  if (parent == nullptr) {
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
  }

  char handle[32];
  std::snprintf(handle, sizeof handle, "%lu\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
  WriteFile("ready.txt", handle);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
