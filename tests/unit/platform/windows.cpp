// What only Windows does: its quoting, its registry, its tool folders, priorities and windows.
#ifdef _WIN32

#include <windows.h>

#include "base/encoding.h"
#include "platform/child.h"
#include "platform/crypto.h"
#include "platform/desktop.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/win32/command_line.h"
#include "platform/win32/wide.h"

namespace mirn {
namespace {

using platform::to_wide;

TEST(WindowsQuoting, FollowsTheRulesOfTheCRuntime) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"plain", "plain"},
      {"", R"("")"},
      {"with blank", R"("with blank")"},
      {R"(C:\no blank\)", R"("C:\no blank\\")"},
      {R"(back\slash)", R"(back\slash)"},
      {R"(a"b)", R"("a\"b")"},
      {R"(a\"b)", R"("a\\\"b")"},
      {R"(two\\)", R"(two\\)"},
      {"tab\there", "\"tab\there\""},
  };
  for (const auto& [argument, quoted] : cases) {
    EXPECT_EQ(platform::from_wide(platform::quote_argument(to_wide(argument))), quoted) << argument;
  }
  // Tools with rules of their own get their part as it stands.
  const platform::Command command{
      .program = Path(R"(C:\Program Files\x.exe)"), .arguments = {"a b"}, .unquoted_arguments = R"(/select,"C:\a b")"};
  // The program and each argument are quoted separately; the unquoted part comes last, after a
  // blank.
  EXPECT_EQ(platform::from_wide(platform::build_command_line(command)),
            R"("C:\Program Files\x.exe" "a b" /select,"C:\a b")");
}

// Gives each test a random key of its own under the current user. The first set() creates it, and
// the destructor deletes it with all its values.
class RegistryTest : public testing::Test {
 protected:
  ~RegistryTest() override { RegDeleteTreeW(HKEY_CURRENT_USER, to_wide(key).c_str()); }

  // Writes exactly the characters in the view and adds no NUL, so a case decides for itself
  // whether its text is ended.
  void set(const std::string& name, DWORD type, std::wstring_view data) {
    HKEY opened = nullptr;
    // Opens the key if an earlier call has made it. A failed assertion leaves only this helper,
    // and the test goes on.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, to_wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                              nullptr),
              ERROR_SUCCESS);
    // The registry counts bytes, not characters.
    RegSetValueExW(opened, to_wide(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size() * sizeof(wchar_t)));
    RegCloseKey(opened);
  }

  const std::string key = "Software\\MirnTest-" + to_hex(platform::random_bytes(8));
};

TEST_F(RegistryTest, ReadsTextUpToItsFirstNulWithinTheRoom) {
  // The limit in characters, with the NUL counted. "full" has no NUL among its first 32,768 and
  // gives nothing. "late nul" has 32,767 letters and its NUL in the last place, so it is read and
  // its tail dropped.
  const std::wstring room(32'768, L'x');
  set("plain", REG_SZ, std::wstring(L"C:\\Spiele\\Mirn Client ß") + L'\0');
  set("unended", REG_SZ, L"no end");
  set("cut", REG_SZ, std::wstring(L"first\0second\0", 13));
  set("expand", REG_EXPAND_SZ, std::wstring(L"%APPDATA%\\x") + L'\0');
  set("full", REG_SZ, room + L"tail" + L'\0');
  set("late nul", REG_SZ, room.substr(1) + L'\0' + L"tail");
  set("number", REG_DWORD, std::wstring(2, L'\1'));

  // "cut" was stored with its length of 13, or the string would have stopped at the first NUL
  // before it reached the registry. "expand" comes back with its variable unexpanded, and "number"
  // fails for its type.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"plain", "C:\\Spiele\\Mirn Client ß"},
      {"unended", "no end"},
      {"cut", "first"},
      {"expand", "%APPDATA%\\x"},
      {"full", std::nullopt},
      {"late nul", platform::from_wide(room.substr(1))},
      {"number", std::nullopt},
      {"missing", std::nullopt},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(platform::read_user_registry_text(key, name), expected) << name;
  }
  // A missing key gives the same answer as a missing value.
  EXPECT_EQ(platform::read_user_registry_text(key + "\\missing", "plain"), std::nullopt);
}

TEST(WindowsTools, LieInSystem32ExceptExplorer) {
  // Both variables are kept here because the cases overwrite them for the whole process; they are
  // put back at the end.
  const auto root = platform::environment_variable("SystemRoot");
  const auto windir = platform::environment_variable("windir");
  struct Case {
    std::optional<std::string> root, windir;
    std::string reg, explorer;
  };
  // SystemRoot wins over windir, and C:\Windows serves when neither is set.
  const std::vector<Case> cases{
      {"C:\\Windows", "D:\\WIN", "C:\\Windows\\System32\\reg.exe", "C:\\Windows\\Explorer.EXE"},
      {std::nullopt, "D:\\WIN", "D:\\WIN\\System32\\reg.exe", "D:\\WIN\\Explorer.EXE"},
      {std::nullopt, std::nullopt, "C:\\Windows\\System32\\reg.exe", "C:\\Windows\\Explorer.EXE"},
  };
  for (const auto& item : cases) {
    platform::set_environment_variable("SystemRoot", item.root);
    platform::set_environment_variable("windir", item.windir);
    EXPECT_EQ(platform::system32_dir("reg.exe").text(), item.reg);
    // The same function picks the folder by the tool's name: Explorer.EXE lies in the Windows
    // folder itself.
    EXPECT_EQ(platform::system32_dir("Explorer.EXE").text(), item.explorer);
  }
  // A tool that is not there gives the system's text as it stands.
  platform::set_environment_variable("SystemRoot", "C:\\no such windows");
  // Error 3 means that the path was not found: here the folder is missing, not just the program in
  // it.
  EXPECT_THAT(error_of(platform::open_in_explorer(Path("C:\\"))), testing::EndsWith("(os error 3)"));
  platform::set_environment_variable("SystemRoot", root);
  platform::set_environment_variable("windir", windir);
}

class WindowsFilesTest : public TempFolderTest {};

// Linux deletes them too, and the game's installers leave some.
TEST_F(WindowsFilesTest, RemovesReadOnlyFiles) {
  const auto file = folder / "read-only.dat";
  must(write_file(file, "x"));
  // A plain DeleteFileW refuses a file with this attribute, so remove_file has to do more than
  // call it.
  ASSERT_TRUE(SetFileAttributesW(to_wide(file.text()).c_str(), FILE_ATTRIBUTE_READONLY));
  must(platform::remove_file(file));
  EXPECT_FALSE(path_exists(file));
  EXPECT_EQ(platform::remove_file(file).error().cause, Cause::kNotFound);
}

TEST(WindowsFiles, TheTemporaryFolderMayBeLongerThanMaxPath) {
  const auto tmp = platform::environment_variable("TMP");
  // 308 characters, where MAX_PATH is 260. The folder need not exist, as only the text that comes
  // back is compared.
  const auto folder = "C:\\" + std::string(300, 'x') + "\\temp";
  platform::set_environment_variable("TMP", folder);
  const auto found = platform::temp_directory();
  // Put back right after the call, so that nothing later in this process gets the made-up folder.
  platform::set_environment_variable("TMP", tmp);
  EXPECT_EQ(found.text(), folder);
}

// Windows hands the idle class down, and the launcher idles while it is minimised.
TEST(WindowsPriority, ChildrenRunAtNormalPriorityWhileTheLauncherIdles) {
  platform::set_power_saving(true);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), DWORD{IDLE_PRIORITY_CLASS});
  // The child sleeps for a minute so that it is still alive when its priority is read.
  auto child = must(platform::spawn(child_command({"sleep", "60000"})));
  const auto process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child.process->id());
  EXPECT_EQ(GetPriorityClass(process), DWORD{NORMAL_PRIORITY_CLASS});
  CloseHandle(process);
  must(child.process->terminate());
  // The class applies to the whole test process, so it must not stay idle for the tests that
  // follow.
  platform::set_power_saving(false);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), DWORD{NORMAL_PRIORITY_CLASS});
}

// Windows calls this once for each monitor, with the vector's address in the last parameter. It
// turns edges into a corner and a size: left 1920 and right 3840 give x 1920 and width 1920.
// Returning FALSE would end the enumeration early.
BOOL CALLBACK add_monitor(HMONITOR, HDC, LPRECT bounds, LPARAM list) {
  reinterpret_cast<std::vector<platform::Rect>*>(list)->push_back(
      {bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top});
  return TRUE;
}

TEST(WindowsDesktop, DisplayOutputsLieWhereTheMonitorsAre) {
  std::vector<platform::Rect> monitors;
  EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors));
  const auto outputs = platform::display_outputs();
  ASSERT_FALSE(outputs.empty());
  // Checked in one direction only: every output must be a monitor, but a monitor without an output
  // does not fail the test.
  for (const auto& output : outputs) EXPECT_THAT(monitors, testing::Contains(output));
  // The primary monitor's corner is the desktop's origin.
  EXPECT_TRUE(std::ranges::any_of(outputs, [](const auto& output) { return output.x == 0 && output.y == 0; }));
}

TEST(WindowsDesktop, FindsAWindowByClassAndAsksItToClose) {
  // Registering a class name twice in one process fails, so the name gets a random part. It also
  // has to outlive window_class, which only points to it.
  const auto class_name = L"MirnTestWindow" + to_wide(to_hex(platform::random_bytes(4)));
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = class_name.c_str();
  ASSERT_TRUE(RegisterClassW(&window_class));
  // Without WS_VISIBLE the window is never shown, yet the list below must contain it, marked as
  // not visible. The four numbers are the x, y, width and height expected in its bounds.
  const auto window = CreateWindowExW(0, class_name.c_str(), L"Mirn Client ü", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200,
                                      nullptr, nullptr, window_class.hInstance, nullptr);
  ASSERT_TRUE(window);

  const auto windows = platform::list_desktop_windows();
  const auto found =
      std::ranges::find(windows, reinterpret_cast<platform::WindowHandle>(window), &platform::DesktopWindow::handle);
  ASSERT_NE(found, windows.end());
  EXPECT_EQ(found->class_name, platform::from_wide(class_name));
  EXPECT_EQ(found->title, "Mirn Client ü");
  EXPECT_EQ(found->process, platform::current_process_id());
  EXPECT_FALSE(found->visible);
  EXPECT_EQ(found->bounds, (platform::Rect{10, 20, 300, 200}));

  platform::request_window_close(found->handle);
  MSG message;
  // The request arrives as a message in this thread's queue. The loop takes messages out without
  // dispatching them, since DefWindowProcW would answer WM_CLOSE by destroying the window, which
  // is still needed below.
  bool closed = false;
  while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) closed = closed || message.message == WM_CLOSE;
  EXPECT_TRUE(closed);
  // A class cannot be unregistered while a window of it exists, so the window goes first.
  DestroyWindow(window);
  UnregisterClassW(class_name.c_str(), window_class.hInstance);
}

}  // namespace
}  // namespace mirn

#endif
