#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "platform/desktop.h"

// The window host: WebView2, WebKitGTK or the headless one, chosen at link time.
// Everything here belongs to the main thread unless it says otherwise.

namespace mirn::platform {

/// The main window's class, by which another launcher tells it from any window of the same title.
inline constexpr std::string_view kMainWindowClass = "MirnClient";

enum class WindowRole { kMain, kSignIn, kConsole, kUpdater };

/// The values are the Windows hit-test codes, which the page sends.
enum class WindowEdge { kLeft = 10, kRight, kTop, kTopLeft, kTopRight, kBottom, kBottomLeft, kBottomRight };

/// In logical pixels: physical ones divided by the monitor's scale.
struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct Monitor {
  Rect bounds;
  Rect work_area;
  double scale = 1;
};

struct WindowOptions {
  WindowRole role = WindowRole::kMain;
  std::string title;
  LogicalSize size;  ///< Of the client area, like `minimum_size`.
  LogicalSize minimum_size;
  bool native_frame = true;
  bool resizable = true;
  std::function<void()> on_resize;
  std::function<void()> on_close_request;  ///< The window stays until its owner drops it, outside any callback.
};

/// How the process behind a webview's page failed. The page shows nothing more until it is loaded again.
enum class PageFailure {
  kEnded,         ///< The page's process ended.
  kUnresponsive,  ///< It stopped answering; the host has ended it.
  kHostEnded,     ///< The browser itself ended (WebView2): loading the page again cannot help.
};

struct WebviewOptions {
  Path user_data_folder;
  std::string url;
  std::string html;          ///< Shown when there is no `url`.
  std::string start_script;  ///< Runs first in every document; `window.ipc.postMessage(text)` is there for it.
  bool developer_tools = false;
  std::function<bool(std::string_view url)> allow_navigation;  ///< Unset allows all.
  std::function<void(std::string_view url)> on_new_window;     ///< No second window ever opens.
  std::function<void(std::string_view source_url, std::string_view text)> on_message;
  /// One of the callbacks above threw, or the host's own handling did: for the log.
  std::function<void(std::string_view text)> on_fault;
  std::function<void(PageFailure failure)> on_page_failed;  ///< On the main thread, outside the view's own calls.
};

/// A top-level window, dark, with the program's icon. It starts hidden and closes when dropped.
class Window {
 public:
  virtual ~Window() = default;

  /// Fills the client area with a webview on the background #0B0B0D. The page's downloads are saved.
  virtual Result<void> open_webview(WebviewOptions options) = 0;
  virtual void run_script(std::string_view script) = 0;
  virtual void set_zoom(double factor) = 0;
  /// Loads the webview's first page again, in a new process where the old one failed.
  virtual void reload_page() = 0;
  /// Gives the window the system's frame and title bar for good, for when the page's own buttons are gone.
  virtual void use_native_frame() = 0;

  virtual WindowHandle handle() const = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_fullscreen() const = 0;
  virtual Rect outer_bounds() const = 0;
  virtual LogicalSize client_size() const = 0;
  /// The nearest one; its scale is the window's.
  virtual Monitor monitor() const = 0;

  virtual void show() = 0;
  virtual void minimize() = 0;
  /// A hidden window stays hidden, and appears maximised.
  virtual void set_maximized(bool on) = 0;
  virtual void set_fullscreen(bool on) = 0;
  virtual void set_client_size(LogicalSize size) = 0;
  /// The outer corner, in physical pixels.
  virtual void move_to(int x, int y) = 0;
  /// Both follow the mouse until its button is released.
  virtual void begin_drag() = 0;
  virtual void begin_resize(WindowEdge edge) = 0;
};

Result<std::unique_ptr<Window>> create_window(WindowOptions options);
std::vector<Monitor> list_monitors();

/// Runs until `quit_event_loop`. A log-off or SIGTERM calls `on_session_end`, on the main thread; on Windows the
/// process may be ended as soon as that returns.
void run_event_loop(std::function<void()> on_session_end);
void quit_event_loop();

/// Any thread, also before the loop runs. Jobs run on a later turn of the loop, in the order given.
void post_to_event_loop(std::function<void()> job);

/// Modal, with the caption "Mirn Client". Works before any window exists.
void show_error_box(std::string_view text);

struct FileFilter {
  std::string label;
  std::string pattern;  ///< Such as "*.jar".
};

/// The file-open dialog; nothing when cancelled. For worker threads, which it blocks.
std::optional<Path> pick_file(WindowHandle owner, std::string_view title, const std::vector<FileFilter>& filters);

/// Puts one file on the clipboard as a file list, so that pasting into a chat attaches it. The UI thread only.
/// Fails with "out of memory", "the clipboard is in use - try again" or "could not copy the file".
Result<void> copy_file_to_clipboard(WindowHandle owner, const Path& file);

}  // namespace mirn::platform
