/*
 * Implements the program's top-level windows on Win32, each able to carry one webview, and lists
 * the monitors. create_window sets the DPI awareness, then builds a Win32Window, whose address
 * travels through CreateWindowExW into the window's user data; from there the static procedure
 * passes messages to handle_message. Callers give sizes in logical units, which are scaled by the
 * window's DPI. Without a native frame the whole window is client area, so the style bits, the
 * frame messages and the size arithmetic have to agree on options_.native_frame and fullscreen_.
 */
#include <windows.h>
// After windows.h, which they need.
#include <dwmapi.h>
#include <shellscalingapi.h>

#include <atomic>
#include <cmath>

#include "platform/win32/os_error.h"
#include "platform/win32/wide.h"
#include "platform/win32/window/host.h"

namespace mirn::platform {
namespace win32 {
namespace {

constexpr wchar_t kOtherWindowClass[] = L"MirnClientWindow";
constexpr int kIconResource = 2;
// The attribute's number since Windows 10 20H1, and before that.
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr DWORD kUseImmersiveDarkModeBefore20H1 = 19;

// 96 DPI is 100 %, so 144 gives 1.5. A DPI of 0, which a failed query gives, counts as unscaled
// and keeps later divisions by the scale valid.
double scale_of(UINT dpi) { return dpi ? dpi / 96.0 : 1.0; }

// Rounds to the nearest pixel instead of cutting off: 333 at a scale of 1.5 is 499.5 and becomes
// 500.
int physical(double logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

// RECT holds edges, Rect a corner and a size: left 100 and right 900 become x 100 and width 800.
Rect to_rect(const RECT& rect) { return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}; }

Monitor describe_monitor(HMONITOR handle) {
  MONITORINFO info{sizeof(info)};
  // A missing monitor, or one that cannot be queried, gives a default Monitor rather than an
  // error.
  if (!handle || !GetMonitorInfoW(handle, &info)) return {};
  UINT dpi_x = 0;
  UINT dpi_y = 0;
  const auto scale = SUCCEEDED(GetDpiForMonitor(handle, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) ? scale_of(dpi_x) : 1.0;
  return {to_rect(info.rcMonitor), to_rect(info.rcWork), scale};
}

HICON program_icon(int size) {
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

void register_class(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW type{sizeof(type)};
  // A class is registered once per process; a second window of the same class finds it here and
  // makes no further icons or brush.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &type)) return;
  type.style = CS_HREDRAW | CS_VREDRAW;
  type.lpfnWndProc = procedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  type.hIcon = program_icon(GetSystemMetrics(SM_CXICON));
  type.hIconSm = program_icon(GetSystemMetrics(SM_CXSMICON));
  // The page's own background, so that nothing white flashes before the webview paints.
  type.hbrBackground = CreateSolidBrush(RGB(0x0B, 0x0B, 0x0D));
  type.lpszClassName = name;
  RegisterClassExW(&type);
}

// Owns both the native window and its webview. The window keeps a bare pointer back to this
// object, so the object must stay at one address for as long as the window exists.
class Win32Window final : public Window {
 public:
  explicit Win32Window(WindowOptions options) : options_(std::move(options)) {}

  ~Win32Window() override {
    // The webview goes while its parent window still exists. Clearing the user data then sends the
    // messages of DestroyWindow to DefWindowProcW instead of into an object that is being
    // destroyed.
    webview_.reset();
    if (window_) {
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      DestroyWindow(window_);
    }
  }

  Result<void> build() {
    const auto* class_name = kOtherWindowClass;
    // Declared outside the branch because class_name points into its buffer until the window is
    // created.
    std::wstring main_class;
    if (options_.role == WindowRole::kMain) {
      main_class = to_wide(kMainWindowClass);
      class_name = main_class.c_str();
    }
    register_class(class_name, procedure);
    DWORD style = WS_OVERLAPPEDWINDOW;
    if (!options_.resizable) style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    // Messages arrive before this call returns; the last argument lets procedure find this object
    // and set window_ in time for them.
    window_ = CreateWindowExW(0, class_name, to_wide(options_.title).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window_) return os_failure();

    const BOOL dark = TRUE;
    // Systems that do not know the newer attribute number refuse it, and the older one is tried.
    if (FAILED(DwmSetWindowAttribute(window_, kUseImmersiveDarkMode, &dark, sizeof(dark)))) {
      DwmSetWindowAttribute(window_, kUseImmersiveDarkModeBefore20H1, &dark, sizeof(dark));
    }
    if (!options_.native_frame) {
      // A sliver of the frame stays inside the window, which keeps the system's shadow around it.
      const MARGINS margins{0, 0, 1, 0};
      DwmExtendFrameIntoClientArea(window_, &margins);
    }
    // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again, which is where a frameless
    // window gives its frame area to the client.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    // The size waits until the window exists, as its DPI is needed. The WM_SIZE that follows does
    // not reach the owner, since built_ is still false.
    set_client_size(options_.size);
    built_ = true;
    return {};
  }

  Result<void> open_webview(WebviewOptions options) override {
    if (webview_) return fail("the window has a webview already");
    // When creation fails, TRY returns before the assignment, so webview_ stays empty and the call
    // can be repeated.
    webview_ = TRY(Webview::create(window_, std::move(options)));
    return {};
  }

  void run_script(std::string_view script) override {
    if (webview_) webview_->run_script(script);
  }

  void set_zoom(double factor) override {
    if (webview_) webview_->set_zoom(factor);
  }

  void reload_page() override {
    if (webview_) webview_->reload_page();
  }

  void use_native_frame() override {
    if (options_.native_frame) return;
    // Must be set before SetWindowPos below, which sends WM_NCCALCSIZE at once; the handler reads
    // this flag.
    options_.native_frame = true;
    const MARGINS none{0, 0, 0, 0};
    DwmExtendFrameIntoClientArea(window_, &none);
    // The system measures the frame anew, and the client area shrinks inside the same outer bounds.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  }

  WindowHandle handle() const override { return reinterpret_cast<WindowHandle>(window_); }
  bool is_visible() const override { return IsWindowVisible(window_); }
  bool is_minimized() const override { return IsIconic(window_); }
  // A hidden window answers with what show will do, as set_maximized only notes the wish until
  // then.
  bool is_maximized() const override { return is_visible() ? IsZoomed(window_) != FALSE : maximize_on_show_; }
  bool is_fullscreen() const override { return fullscreen_; }

  Rect outer_bounds() const override {
    RECT rect{};
    GetWindowRect(window_, &rect);
    return to_rect(rect);
  }

  LogicalSize client_size() const override {
    RECT rect{};
    GetClientRect(window_, &rect);
    // Pixels back to logical units: 1200 pixels at 144 DPI are 800.
    const auto scale = window_scale();
    return {(rect.right - rect.left) / scale, (rect.bottom - rect.top) / scale};
  }

  Monitor monitor() const override { return describe_monitor(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST)); }

  void show() override {
    // The console appears beside a starting game, which keeps the focus.
    if (options_.role == WindowRole::kConsole) {
      ShowWindow(window_, SW_SHOWNOACTIVATE);
      return;
    }
    ShowWindow(window_, maximize_on_show_ ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    maximize_on_show_ = false;
    SetForegroundWindow(window_);
  }

  void minimize() override { ShowWindow(window_, SW_MINIMIZE); }

  void set_maximized(bool on) override {
    // ShowWindow with SW_MAXIMIZE would make a hidden window visible, so the wish is kept for
    // show.
    if (!is_visible()) {
      maximize_on_show_ = on;
      return;
    }
    ShowWindow(window_, on ? SW_MAXIMIZE : SW_RESTORE);
  }

  void set_fullscreen(bool on) override {
    if (on == fullscreen_) return;
    if (on) {
      placement_before_fullscreen_.length = sizeof(WINDOWPLACEMENT);
      // Taken before style and bounds change; it remembers the normal bounds as well as whether
      // the window was maximised.
      GetWindowPlacement(window_, &placement_before_fullscreen_);
      const auto screen = monitor().bounds;
      // Set before SetWindowPos, whose WM_NCCALCSIZE arrives during the call. A window that was
      // maximised still counts as zoomed, and without the flag fit_frameless_client would trim its
      // edges.
      fullscreen_ = true;
      SetWindowLongPtrW(window_, GWL_STYLE, GetWindowLongPtrW(window_, GWL_STYLE) & ~WS_OVERLAPPEDWINDOW);
      SetWindowPos(window_, HWND_TOP, screen.x, screen.y, screen.width, screen.height,
                   SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
      fullscreen_ = false;
      DWORD style = WS_OVERLAPPEDWINDOW;
      // The same exception as in build; otherwise a window of fixed size would come back from
      // fullscreen resizable.
      if (!options_.resizable) style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
      SetWindowLongPtrW(window_, GWL_STYLE, GetWindowLongPtrW(window_, GWL_STYLE) | style);
      SetWindowPlacement(window_, &placement_before_fullscreen_);
      SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
    }
  }

  void set_client_size(LogicalSize size) override {
    // An empty size leaves the window as it is, so a window built without one keeps the size the
    // system chose.
    if (size.width <= 0 || size.height <= 0) return;
    const auto outer = outer_size(size, GetDpiForWindow(window_));
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void move_to(int x, int y) override {
    SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void begin_drag() override { start_frame_loop(HTCAPTION); }
  // The edge's number is sent unchanged as the hit-test code, so the values of WindowEdge must
  // equal the system's HT constants.
  void begin_resize(WindowEdge edge) override { start_frame_loop(static_cast<WPARAM>(edge)); }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The first message that carries the creation parameters. Earlier ones, such as the first
    // WM_GETMINMAXINFO, find no user data and take the default path below.
    if (message == WM_NCCREATE) {
      auto* created = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
      reinterpret_cast<Win32Window*>(created->lpCreateParams)->window_ = window;
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->handle_message(message, wparam, lparam) : DefWindowProcW(window, message, wparam, lparam);
  }

  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_NCCALCSIZE:
        if (wparam && !options_.native_frame) return fit_frameless_client(lparam);
        break;
      case WM_NCACTIVATE:
        // -1 keeps the system from painting a native title bar over the page's own.
        if (!options_.native_frame) return DefWindowProcW(window_, message, wparam, -1);
        break;
      case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        // The limit is for the outer window, so the logical client minimum is converted at the
        // current DPI. A width of 0 sets no minimum.
        if (options_.minimum_size.width > 0) {
          const auto outer = outer_size(options_.minimum_size, GetDpiForWindow(window_));
          limits->ptMinTrackSize = {outer.cx, outer.cy};
        }
        return 0;
      }
      case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        // The system's suggested rectangle already fits the new DPI. Taking it leads to WM_SIZE,
        // which fits the webview.
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_SIZE:
        // The webview is fitted first, so the owner's callback finds it at its new size.
        if (webview_) webview_->fit_to_parent();
        if (built_ && options_.on_resize) options_.on_resize();
        return 0;
      case WM_MOVE:
        if (webview_) webview_->parent_moved();
        break;
      case WM_SETFOCUS:
        if (webview_) webview_->take_focus();
        return 0;
      case WM_CLOSE:
        if (built_ && options_.on_close_request) options_.on_close_request();
        // Not passed on, because DefWindowProcW would destroy the window. Closing is only a
        // request to the owner; the window ends with this object.
        return 0;
      default:
        break;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
  }

  // The whole window is client area; a maximised one reaches past the monitor by its frame, which is cut off.
  LRESULT fit_frameless_client(LPARAM lparam) {
    // On entry rgrc[0] is the proposed window, on return the client area; left alone, the two are
    // the same. With a frame of 4 and a padding of 4, a maximised window from -8 to 1928 is
    // trimmed to 0 to 1920. The padding metric has no vertical twin and serves both directions.
    if (IsZoomed(window_) && !fullscreen_) {
      auto& rect = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0];
      const auto dpi = GetDpiForWindow(window_);
      const auto frame = GetSystemMetricsForDpi(SM_CXFRAME, dpi) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
      const auto frame_y = GetSystemMetricsForDpi(SM_CYFRAME, dpi) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
      rect.left += frame;
      rect.right -= frame;
      rect.top += frame_y;
      rect.bottom -= frame_y;
    }
    return 0;
  }

  SIZE outer_size(LogicalSize client, UINT dpi) const {
    const auto scale = scale_of(dpi);
    RECT rect{0, 0, physical(client.width, scale), physical(client.height, scale)};
    // Without a native frame the outer size is the client size. With one, 800 by 600 at 144 DPI
    // becomes 1200 by 900 plus the frame that the current style has at that DPI.
    if (options_.native_frame) {
      AdjustWindowRectExForDpi(&rect, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE, 0, dpi);
    }
    return {rect.right - rect.left, rect.bottom - rect.top};
  }

  double window_scale() const { return scale_of(GetDpiForWindow(window_)); }

  // The same message a press on a native title bar or frame sends; the system's move or size loop follows the
  // mouse until its button is released. The webview holds the capture, which must be let go first.
  void start_frame_loop(WPARAM hit) {
    // A fullscreen window must keep covering its monitor, so it is neither dragged nor resized.
    if (fullscreen_) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    ReleaseCapture();
    SendMessageW(window_, WM_NCLBUTTONDOWN, hit, MAKELPARAM(cursor.x, cursor.y));
  }

  WindowOptions options_;
  HWND window_ = nullptr;
  std::unique_ptr<Webview> webview_;
  bool built_ = false;  ///< The owner hears of nothing before it has its window.
  std::atomic<bool> fullscreen_ = false;
  bool maximize_on_show_ = false;
  WINDOWPLACEMENT placement_before_fullscreen_{sizeof(WINDOWPLACEMENT)};
};

BOOL CALLBACK add_monitor(HMONITOR handle, HDC, LPRECT, LPARAM list) {
  reinterpret_cast<std::vector<Monitor>*>(list)->push_back(describe_monitor(handle));
  // TRUE asks for the next monitor; FALSE would end the listing.
  return TRUE;
}

}  // namespace
}  // namespace win32

Result<std::unique_ptr<Window>> create_window(WindowOptions options) {
  // The manifest asks for this already; a program without one still gets true pixels.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  win32::loop_window();
  auto window = std::make_unique<win32::Win32Window>(std::move(options));
  // On failure the unique_ptr destroys the half-built object, and its destructor copes with a
  // window that was never created.
  TRY(window->build());
  return std::unique_ptr<Window>(std::move(window));
}

std::vector<Monitor> list_monitors() {
  std::vector<Monitor> monitors;
  // The enumeration calls back before it returns, so passing the address of a local vector is
  // sound.
  EnumDisplayMonitors(nullptr, nullptr, win32::add_monitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

}  // namespace mirn::platform
