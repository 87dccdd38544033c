// The stand-in game as a Windows program in place of javaw.exe, for runs under Wine where no Java is: it takes the
// Java command line, prints the lines the launcher reads, writes logs\latest.log and crash reports, shows a window
// of the game's class, and ends as its script says. The script is the option -Dstandin.script=... or the file
// standin-script.txt in the game directory, with the steps of the Java stand-in (game/Main.java of the services).
// As the game's logger does at start, the last run's latest.log is renamed and compressed to logs\yyyy-MM-dd-N.log.gz
// before a new latest.log begins.

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Held for a whole log line or a whole crash report, so the script's thread and the window's
// thread cannot mix their output. It is not recursive: write leaves the locking to its callers,
// and whoever holds it must not call line.
std::mutex output_lock;
std::ofstream latest_log;
// Set at most once, before the script's thread starts, so both threads read it without a lock.
// Without --gameDir it stays the working directory.
std::filesystem::path game_dir = ".";
HWND window = nullptr;

// The first call measures and the second fills. The length is passed, so no terminator is counted.
// Empty text returns early because the system call fails for a length of zero.
std::string to_utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// The same two calls the other way round. With flags of 0, invalid UTF-8 becomes replacement
// characters and is no failure.
std::wstring to_wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// The result must fit 64 bytes with its terminator; the longest format used here, a date with a
// time, gives 19 characters.
std::string time_of_day(const char* format) {
  const auto now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  char text[64];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// The caller holds output_lock. Standard output gets CRLF, while latest.log, opened as binary,
// gets a bare LF. The flush after each line lets a reader follow the log and leaves nothing in the
// buffer when a step ends the process abruptly.
void write(const std::string& text) {
  const std::string line = text + "\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  latest_log << text << '\n';
  latest_log.flush();
}

// Gives the form of the game's logger, such as "[12:34:56] [main/INFO]: text". The thread name is
// only text and need not be the thread that runs.
void line(const std::string& thread, const std::string& level, const std::string& text) {
  const std::lock_guard lock(output_lock);
  write("[" + time_of_day("%H:%M:%S") + "] [" + thread + "/" + level + "]: " + text);
}

// Taking the lock lets a line that the other thread is writing finish first. The inner block is
// needed because ExitProcess does not return, so a guard in the outer scope would never release
// the lock.
[[noreturn]] void end(int code) {
  {
    const std::lock_guard lock(output_lock);
    latest_log.flush();
  }
  ExitProcess(static_cast<UINT>(code));
}

void stop() { line("Render thread", "INFO", "Stopping!"); }

// Writes the report to its file, repeats it in the output, and only then prints the line that
// names the file. The exit code -1 reads as 0xFFFFFFFF from outside.
[[noreturn]] void crash() {
  const auto folder = game_dir / "crash-reports";
  std::filesystem::create_directories(folder);
  const auto report = folder / ("crash-" + time_of_day("%Y-%m-%d_%H.%M.%S") + "-client.txt");
  const std::string text =
      "---- Minecraft Crash Report ----\n// Who set us up the TNT?\n\nTime: " + time_of_day("%Y-%m-%d %H:%M:%S") +
      "\nDescription: Scripted crash\n\njava.lang.IllegalStateException: Scripted crash\n"
      "\tat net.minecraft.client.main.Main.crash(Main.java)\n";
  // The unnamed stream closes at the semicolon, so the file is complete before its path is
  // printed.
  std::ofstream(report, std::ios::binary) << text;
  {
    // One lock over all lines keeps the report in one piece. They go through write because line
    // would take the lock again and put a time before each.
    const std::lock_guard lock(output_lock);
    std::istringstream lines(text);
    for (std::string part; std::getline(lines, part);) write(part);
  }
  line("Render thread", "FATAL", "#@!@# Game crashed! Crash report saved to: #@!@# " + to_utf8(report.wstring()));
  end(-1);
}

// Runs on the main thread, out of the message loop. Closing the window ends the process at once
// with code 0, even when the script is in the middle of a step.
LRESULT CALLBACK window_procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) {
    stop();
    end(0);
  }
  return DefWindowProcW(handle, message, wparam, lparam);
}

// Call it on the thread that runs the message loop, since a window's messages go to the thread
// that made it. Width and height include the frame and title bar.
void open_window(const std::string& title, int width, int height) {
  WNDCLASSW kind{};
  kind.lpfnWndProc = window_procedure;
  kind.hInstance = GetModuleHandleW(nullptr);
  // The class name of the game's own window library.
  kind.lpszClassName = L"GLFW30";
  RegisterClassW(&kind);
  window = CreateWindowExW(0, kind.lpszClassName, to_wide(title).c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, width, height, nullptr, nullptr, kind.hInstance, nullptr);
  // Shows the window without taking the focus from the program in use.
  ShowWindow(window, SW_SHOWNOACTIVATE);
}

// A process of the game's own that runs until killed, as a crash handler or a browser helper would.
void start_child() {
  std::wstring self(MAX_PATH, L'\0');
  // The call returns the length without the terminator, and the buffer is cut to it.
  self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
  // The quotes keep a path with spaces as one argument. The -D option is what wWinMain looks for
  // before it touches the log.
  std::wstring command = L"\"" + self + L"\" -Dstandin.child=true --gameDir \"" + game_dir.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, so it gets a buffer of its own that is not
  // const.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    line("Render thread", "ERROR", "Could not start a child process");
    return;
  }
  // Closing the handles does not end the child; it only gives up this process's hold on it.
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  line("Render thread", "INFO", "Started child process " + std::to_string(started.dwProcessId));
}

// A step is "name" or "name:value", split at the first colon, so "say:a:b" has the value "a:b".
// The values of wait, print and exit must be numbers, as stoi and stoll throw on other text. A
// name without a branch, such as nowindow or stall, does nothing here; wWinMain looks for those
// two in the list.
void run(const std::string& step, const std::map<std::string, std::string>& options) {
  const auto colon = step.find(':');
  const auto name = step.substr(0, colon);
  const auto value = colon == std::string::npos ? std::string() : step.substr(colon + 1);
  const auto option = [&](const std::string& key, const std::string& fallback) {
    const auto found = options.find(key);
    return found == options.end() ? fallback : found->second;
  };
  if (name == "load") {
    line("Render thread", "INFO", "Sound engine started");
    // quickPlayMultiplayer goes before server; with neither, no connecting line is printed.
    auto server = option("quickPlayMultiplayer", option("server", ""));
    if (!server.empty()) {
      // Split at the last colon: "host:25570" gives port 25570, while "host" alone takes --port or
      // else 25565.
      const auto at = server.rfind(':');
      const auto host = at == std::string::npos ? server : server.substr(0, at);
      const auto port = at == std::string::npos ? option("port", "25565") : server.substr(at + 1);
      line("Render thread", "INFO", "Connecting to " + host + ", " + port);
    }
  } else if (name == "wait") {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoll(value)));
  } else if (name == "print") {
    for (int i = 1; i <= std::stoi(value); ++i) line("Render thread", "INFO", "Line " + std::to_string(i));
  } else if (name == "say") {
    auto text = value;
    // Steps are split at spaces and commas, so a text writes its spaces as underscores:
    // "say:Hello_there" prints "Hello there".
    for (auto& c : text) c = c == '_' ? ' ' : c;
    line("Render thread", "INFO", text);
  } else if (name == "token") {
    line("main", "INFO", "(Session ID is token:" + option("accessToken", "") + ":" + option("uuid", "") + ")");
  } else if (name == "child") {
    start_child();
  } else if (name == "exit") {
    const int code = std::stoi(value);
    // Only code 0 prints the line of an orderly stop; any other code ends without it.
    if (code == 0) stop();
    end(code);
  } else if (name == "crash") {
    crash();
  } else if (name == "die") {
    // Ends without a last line and without waiting for the lock, unlike exit and crash.
    ExitProcess(1);
  }
}

// "wait:100, crash" gives two steps. Commas or spaces in a row give no empty step.
std::vector<std::string> words(std::string text) {
  std::replace(text.begin(), text.end(), ',', ' ');
  std::vector<std::string> found;
  std::istringstream stream(text);
  for (std::string word; stream >> word;) found.push_back(word);
  return found;
}

// What the Java stand-in of the launch wrapper tells: its tweaker and the name of each class path entry.
std::string class_path_report(const std::vector<std::string>& arguments, const std::string& tweaker) {
  const auto cp = std::find(arguments.begin(), arguments.end(), "-cp");
  std::string names;
  std::string missing;
  // Without -cp, or with nothing after it, the stream is empty and so is the list of names.
  std::istringstream entries(cp == arguments.end() || cp + 1 == arguments.end() ? "" : *(cp + 1));
  for (std::string entry; std::getline(entries, entry, ';');) {
    const std::filesystem::path path(to_wide(entry));
    const auto name = to_utf8(path.filename().wstring());
    names += (names.empty() ? "" : " ") + name;
    // A missing entry is named in both lists: "a.jar;b.jar" without b.jar on disk gives "class
    // path a.jar b.jar, missing b.jar".
    if (!std::filesystem::is_regular_file(path)) missing += (missing.empty() ? "" : " ") + name;
  }
  const auto report = "Tweaker " + tweaker + ", class path " + names;
  return missing.empty() ? report : report + ", missing " + missing;
}

// The CRC-32 that gzip asks for, lowest bit first, with a table built at the first call.
// "123456789" gives 0xCBF43926, a quick check after a change.
std::uint32_t crc32(const std::string& bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> values{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      values[i] = c;
    }
    return values;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const auto byte : bytes) crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Lowest byte first, as gzip and deflate store numbers: 0x1234 in 2 bytes becomes 0x34, 0x12.
void put_le(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A gzip member of stored deflate blocks: what any reader of .gz takes, without a compressor.
std::string gzip_stored(const std::string& bytes) {
  // The length of 10 is given because the header holds zero bytes, at which a plain C string would
  // end.
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  std::size_t at = 0;
  // The loop runs at least once, so empty input still gets the final block that a deflate stream
  // must have.
  do {
    // A stored block has a 16-bit length, so 70000 bytes become blocks of 65535 and 4465.
    const auto size = std::min<std::size_t>(bytes.size() - at, 0xFFFF);
    // The lowest bit marks the last block and the two above it, both 0, mean stored. The rest of
    // the byte is padding, as the length starts on a whole byte.
    out += static_cast<char>(at + size == bytes.size() ? 1 : 0);
    put_le(out, static_cast<std::uint32_t>(size), 2);
    // The length again with its bits inverted, which a reader compares with the first.
    put_le(out, static_cast<std::uint32_t>(~size & 0xFFFF), 2);
    out.append(bytes, at, size);
    at += size;
  } while (at < bytes.size());
  // The trailer covers the bytes before packing: their checksum, then their size modulo 2^32.
  put_le(out, crc32(bytes), 4);
  put_le(out, static_cast<std::uint32_t>(bytes.size()), 4);
  return out;
}

// Renames a non-empty latest.log to the first free yyyy-MM-dd-N.log of its day; empty when there was none. A
// process that holds the file without sharing its deletion makes the rename fail, as it does for the game.
std::filesystem::path roll_over(const std::filesystem::path& latest, std::string& failure) {
  std::error_code error;
  // A missing file sets error and an empty one gives 0; neither is kept.
  if (std::filesystem::file_size(latest, error) == 0 || error) return {};
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(latest.c_str(), GetFileExInfoStandard, &data);
  FILETIME local_time{};
  SYSTEMTIME day{};
  // The day is that of the last write in local time, so a log from yesterday gets yesterday's date
  // whenever the next run starts.
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local_time);
  FileTimeToSystemTime(&local_time, &day);
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u", day.wYear, day.wMonth, day.wDay);
  // Counts up past the packed logs of that day: with -1 and -2 there, the new one is -3.
  int index = 1;
  const auto folder = latest.parent_path();
  while (std::filesystem::exists(folder / (std::string(stamp) + "-" + std::to_string(index) + ".log.gz"))) ++index;
  const auto rolled = folder / (std::string(stamp) + "-" + std::to_string(index) + ".log");
  // Without flags the move does not replace a file of that name. The error is handed back as text
  // because the new log is not open yet.
  if (!MoveFileExW(latest.c_str(), rolled.c_str(), 0)) {
    failure = "error " + std::to_string(GetLastError());
    return {};
  }
  return rolled;
}

void compress(const std::filesystem::path& rolled) {
  std::ifstream in(rolled, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // Closed before the removal below, since Windows would refuse to delete a file that this stream
  // holds open.
  in.close();
  auto packed = rolled;
  packed += ".gz";
  std::ofstream(packed, std::ios::binary) << gzip_stored(bytes);
  std::filesystem::remove(rolled);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(to_utf8(wide[i]));
  LocalFree(wide);
  // A child only lives: it must not take over the parent's log.
  if (std::find(arguments.begin(), arguments.end(), "-Dstandin.child=true") != arguments.end()) Sleep(INFINITE);

  // Java's own options come before the main class; the game's after it, each "--name value".
  std::string script;
  // Kept apart from the text, so an empty -Dstandin.script= still counts as given and
  // standin-script.txt is not read.
  bool has_script = false;
  std::map<std::string, std::string> options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto& argument = arguments[i];
    if (argument.rfind("-Dstandin.script=", 0) == 0) {
      script = argument.substr(17);
      has_script = true;
    } else if (argument.rfind("--", 0) == 0) {
      // The next argument is the value unless it starts with "--" too: "--demo --width 800" gives
      // demo "true" and width "800". Of an option given twice, the last value stays.
      const bool has_value = i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0;
      options[argument.substr(2)] = has_value ? arguments[++i] : "true";
    }
  }
  if (options.contains("gameDir")) game_dir = std::filesystem::path(to_wide(options["gameDir"]));
  std::filesystem::create_directories(game_dir / "logs");
  const auto latest = game_dir / "logs" / "latest.log";
  std::string roll_failure;
  // Must come before the open below, which empties the file. Its failure is logged after that,
  // once there is a log to write to.
  const auto rolled = roll_over(latest, roll_failure);
  latest_log.open(latest, std::ios::binary | std::ios::trunc);
  if (!roll_failure.empty()) line("main", "ERROR", "Could not roll over latest.log: " + roll_failure);
  if (!rolled.empty()) compress(rolled);
  if (!has_script) {
    // A missing file leaves the script empty, and the run then has only the load step added below.
    std::ifstream file(game_dir / "standin-script.txt", std::ios::binary);
    script.assign(std::istreambuf_iterator<char>(file), {});
  }
  auto steps = words(script);
  // Compares whole steps, so it finds "load" but would not find "wait" in "wait:100".
  const auto has = [&](const char* step) { return std::find(steps.begin(), steps.end(), step) != steps.end(); };

  if (options.contains("tweakClass")) line("main", "INFO", class_path_report(arguments, options["tweakClass"]));
  const auto version = options.contains("version") ? options["version"] : "unknown";
  line("main", "INFO", "Setting user: " + (options.contains("username") ? options["username"] : "Player"));
  line("main", "INFO", "Backend library: LWJGL version 3.3.3 stand-in");
  line("Render thread", "INFO", "Game version " + version + ", directory " + to_utf8(game_dir.wstring()));
  if (!has("nowindow")) {
    const int width = options.contains("width") ? std::stoi(options["width"]) : 854;
    const int height = options.contains("height") ? std::stoi(options["height"]) : 480;
    open_window("Minecraft* " + version, width, height);
  }
  // "wait:100" becomes load, then wait:100. A script with its own load chooses the moment, and
  // stall leaves the loading lines out.
  if (!has("load") && !has("stall")) steps.insert(steps.begin(), "load");

  // The steps run beside the message loop, so the window still answers during a wait. The thread
  // gets copies, as it is detached and shares no locals. After the last step the process lives on.
  std::thread([steps, options] {
    for (const auto& step : steps) run(step, options);
  }).detach();
  // Nothing posts a quit: the window or the script ends the process.
  MSG message;
  // Needed with nowindow too: the loop then just blocks, while returning from wWinMain would end
  // the process under the script.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
