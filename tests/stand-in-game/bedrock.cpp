// The stand-in for Minecraft for Windows under Wine: a program named Minecraft.Windows.exe with one window titled
// "Minecraft" that paints a landscape. It follows the lines that a test appends to the file named by its first
// argument: "move X Y W H" places the window, "other" brings a second window to the front, "game" brings the
// game's back, "minimize", "restore", and "exit" ends the program.

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

HWND game = nullptr;
HWND other = nullptr;
std::filesystem::path commands;
std::streamoff done_bytes = 0;

void paint(HWND window) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  const int height = client.bottom;
  // Sky in bands, then grass and dirt, so that the overlay's see-through parts show what lies beneath.
  for (int y = 0; y < height; y += 8) {
    const int shade = 120 + 100 * y / std::max(height, 1);
    RECT band{0, y, client.right, y + 8};
    HBRUSH brush = CreateSolidBrush(y < height * 2 / 3 ? RGB(90, shade / 2 + 60, 235) : RGB(70, 140 - y % 16, 50));
    FillRect(dc, &band, brush);
    DeleteObject(brush);
  }
  EndPaint(window, &paint);
}

void run(const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  if (verb == "move") {
    int x = 0, y = 0, w = 0, h = 0;
    words >> x >> y >> w >> h;
    RECT frame{0, 0, w, h};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    SetWindowPos(game, nullptr, x, y, frame.right - frame.left, frame.bottom - frame.top, SWP_NOZORDER);
  } else if (verb == "other") {
    ShowWindow(other, SW_SHOW);
    SetForegroundWindow(other);
  } else if (verb == "game") {
    SetForegroundWindow(game);
  } else if (verb == "minimize") {
    ShowWindow(game, SW_MINIMIZE);
  } else if (verb == "restore") {
    ShowWindow(game, SW_RESTORE);
    SetForegroundWindow(game);
  } else if (verb == "exit") {
    ExitProcess(0);
  }
}

void follow_commands() {
  std::ifstream file(commands, std::ios::binary);
  if (!file) return;
  file.seekg(done_bytes);
  std::string line;
  while (std::getline(file, line)) {
    if (file.eof()) break;  // a line still being written
    done_bytes += static_cast<std::streamoff>(line.size()) + 1;
    run(line);
  }
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      if (window == game) {
        paint(window);
        return 0;
      }
      break;
    case WM_TIMER:
      follow_commands();
      return 0;
    case WM_DESTROY:
      if (window == game) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count > 1) commands = arguments[1];
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = L"StandInBedrock";
  RegisterClassExW(&window_class);
  RECT frame{0, 0, 1280, 720};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  game = CreateWindowExW(0, L"StandInBedrock", L"Minecraft", WS_OVERLAPPEDWINDOW, 100, 80, frame.right - frame.left,
                         frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  other = CreateWindowExW(0, L"StandInBedrock", L"Another program", WS_OVERLAPPEDWINDOW, 1500, 700, 300, 200, nullptr,
                          nullptr, instance, nullptr);
  ShowWindow(game, SW_SHOW);
  SetForegroundWindow(game);
  SetTimer(game, 1, 100, nullptr);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
