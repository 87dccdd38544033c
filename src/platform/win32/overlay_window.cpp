/*
 * Makes a topmost, layered window that lies over a game without taking focus, and passes its mouse
 * and timer events to a listener. Creation publishes the window handle; start then connects the
 * listener, raw input and timer, and the message loop runs until WM_DESTROY posts the quit
 * message. Drawing takes two steps: frame hands out a pixel buffer, and present puts it on the
 * screen. The window procedure reaches the listener through a global, so the code serves one
 * window at a time.
 */
#include "platform/overlay_window.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstring>
#include <map>

#include "platform/win32/wide.h"

namespace mirn::platform {
namespace {

constexpr wchar_t kClassName[] = L"QuarlixOverlay";
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTickMs = 15;

// Atomic because a close request may come from another thread. It is null before creation and
// again after WM_DESTROY.
std::atomic<HWND> published{nullptr};
// The one window's listener; set before the timer starts, read only on the window's thread.
OverlayEvents* listener = nullptr;

HWND window_of(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }

// Passes on the button flags of one raw mouse packet. The caller has checked that the listener is
// set. A packet too large for the buffer makes the call return -1 and is dropped.
void record_raw_input(LPARAM lparam) {
  // A mouse record is 48 bytes on 64-bit Windows; the header's size is passed as the API expects it.
  alignas(8) std::array<BYTE, 64> buffer{};
  UINT size = buffer.size();
  if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lparam), RID_INPUT, buffer.data(), &size, sizeof(RAWINPUTHEADER)) ==
      static_cast<UINT>(-1)) {
    return;
  }
  const auto* input = reinterpret_cast<const RAWINPUT*>(buffer.data());
  if (input->header.dwType != RIM_TYPEMOUSE) return;
  listener->on_mouse_buttons(input->data.mouse.usButtonFlags);
}

// The cast to short keeps the sign. While the mouse is captured, it can be left of or above the
// window, and 0xFFFF must then read as -1, not 65535.
int signed_x(LPARAM lparam) { return static_cast<short>(LOWORD(lparam)); }
int signed_y(LPARAM lparam) { return static_cast<short>(HIWORD(lparam)); }

LRESULT CALLBACK overlay_wndproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      // Cleared first, so that a later close request finds no window. The quit message then ends
      // run_message_loop.
      published = nullptr;
      PostQuitMessage(0);
      return 0;
    case WM_MOUSEACTIVATE:
      // The click still arrives here, but the game keeps the focus.
      return MA_NOACTIVATE;
    case WM_INPUT:
      if (listener) record_raw_input(lparam);
      // Raw input has to reach the default procedure as well, which does the system's cleanup for
      // it.
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_TIMER:
      if (listener) listener->on_tick();
      return 0;
    case WM_MOUSEMOVE:
      if (listener) listener->on_mouse_move(signed_x(lparam), signed_y(lparam));
      return 0;
    case WM_LBUTTONDOWN:
      if (listener) listener->on_left_down(signed_x(lparam), signed_y(lparam));
      return 0;
    case WM_LBUTTONUP:
      if (listener) listener->on_left_up(signed_x(lparam), signed_y(lparam));
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// Carries the search through the EnumWindows callback. The best area starts at 0, so a window with
// an empty client area cannot win.
struct GameSearch {
  const std::set<ProcessId>* processes;
  HWND best = nullptr;
  long long best_area = 0;
};

// Reads the title or the class name, cut to 64 characters plus the NUL. A failed call gives an
// empty string, which matches none of the names compared with it.
std::wstring text_of(HWND window, bool title) {
  std::array<wchar_t, 65> text{};
  const int length = title ? GetWindowTextW(window, text.data(), 65) : GetClassNameW(window, text.data(), 65);
  return {text.data(), static_cast<std::size_t>(std::max(length, 0))};
}

// Keeps the candidate with the largest client area. It returns TRUE in every case, since FALSE
// would stop the enumeration before all windows have been compared.
BOOL CALLBACK find_game_window_proc(HWND window, LPARAM lparam) {
  auto& search = *reinterpret_cast<GameSearch*>(lparam);
  if (!IsWindowVisible(window)) return TRUE;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  bool candidate = search.processes->contains(process);
  // Store apps are shown inside a frame window that belongs to a system process, so the process
  // set alone would miss them; the title decides instead.
  if (!candidate && text_of(window, false) == L"ApplicationFrameWindow") {
    const auto title = text_of(window, true);
    candidate = title == L"Minecraft" || title == L"Minecraft Preview";
  }
  RECT client{};
  if (!candidate || !GetClientRect(window, &client)) return TRUE;
  const long long area = static_cast<long long>(client.right - client.left) * (client.bottom - client.top);
  // A window of 1280 by 720 (921'600) replaces one of 300 by 200 (60'000). With equal areas the
  // first one met stays.
  if (area > search.best_area) {
    search.best = window;
    search.best_area = area;
  }
  return TRUE;
}

class Win32OverlayWindow final : public OverlayWindow {
 public:
  explicit Win32OverlayWindow(HWND window) : window_(window) {}

  // The listener is cleared before DestroyWindow, which calls the window procedure before it
  // returns. The window may already be gone if WM_CLOSE ended the loop, hence the IsWindow check.
  ~Win32OverlayWindow() override {
    drop_frame();
    if (text_dc_) DeleteDC(text_dc_);
    for (const auto& [size, font] : fonts_) DeleteObject(font);
    listener = nullptr;
    if (IsWindow(window_)) DestroyWindow(window_);
  }

  Win32OverlayWindow(const Win32OverlayWindow&) = delete;
  Win32OverlayWindow& operator=(const Win32OverlayWindow&) = delete;

  // The listener is set first, so the first tick already finds it. The events object is not owned
  // and must live until the destructor clears the pointer.
  void start(OverlayEvents& events) override {
    listener = &events;
    // RIDEV_INPUTSINK delivers mouse input even while the game is in the foreground; it needs an
    // explicit target window.
    RAWINPUTDEVICE mouse{.usUsagePage = 1, .usUsage = 2, .dwFlags = RIDEV_INPUTSINK, .hwndTarget = window_};
    RegisterRawInputDevices(&mouse, 1, sizeof mouse);
    SetTimer(window_, kTimerId, kTickMs, nullptr);
  }

  void run_message_loop() override {
    MSG message{};
    // GetMessageW gives 0 for the quit message and -1 for an error, and both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  WindowHandle find_game_window(const std::set<ProcessId>& processes) override {
    GameSearch search{&processes};
    EnumWindows(find_game_window_proc, reinterpret_cast<LPARAM>(&search));
    return reinterpret_cast<WindowHandle>(search.best);
  }

  GameFocus game_focus(WindowHandle game) override {
    const HWND foreground = GetForegroundWindow();
    const HWND root = foreground ? GetAncestor(foreground, GA_ROOT) : nullptr;
    // The overlay counts as the game here, so the game does not seem to lose focus when the
    // overlay itself is in the foreground. With no foreground window the answer is false.
    return {.focused = root && (root == window_of(game) || root == window_),
            .minimized = IsIconic(window_of(game)) != FALSE};
  }

  std::optional<Rect> client_area(WindowHandle game) override {
    RECT client{};
    POINT corner{0, 0};
    // A client rectangle starts at 0,0, so the screen position has to come from converting its
    // corner. A client area of 1280 by 720 at screen point 100,130 gives {100, 130, 1280, 720}.
    if (!GetClientRect(window_of(game), &client) || !ClientToScreen(window_of(game), &corner)) return std::nullopt;
    return Rect{corner.x, corner.y, client.right - client.left, client.bottom - client.top};
  }

  int dpi(WindowHandle game) override {
    const UINT dpi = GetDpiForWindow(window_of(game));
    // 96 is the value for 100% scaling, used when the window is no longer valid.
    return dpi == 0 ? 96 : static_cast<int>(dpi);
  }

  // Returns width times height 32-bit pixels, top row first, or null on failure. The buffer
  // belongs to this object. The same size returns the same buffer with its old contents; another
  // size frees it, so earlier pointers become invalid.
  std::uint32_t* frame(int width, int height) override {
    if (pixels_ && width == width_ && height == height_) return pixels_;
    drop_frame();
    HDC screen = GetDC(nullptr);
    frame_dc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    void* bits = nullptr;
    bitmap_ = top_down_bitmap(frame_dc_, width, height, &bits);
    // Either half may have failed, and drop_frame copes with a frame that is only partly built.
    if (!frame_dc_ || !bitmap_) {
      drop_frame();
      return nullptr;
    }
    // The bitmap that came with the context is kept, because ours cannot be deleted while it is
    // selected; drop_frame puts the old one back first.
    previous_ = SelectObject(frame_dc_, bitmap_);
    pixels_ = static_cast<std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
    return pixels_;
  }

  // Moves, resizes and redraws the window in one call, reading from the frame's top left corner.
  // Per-pixel alpha expects colours already multiplied by alpha: half-transparent white is
  // 0x80808080, not 0x80FFFFFF.
  void present(const Rect& area) override {
    if (!pixels_) return;
    HDC screen = GetDC(nullptr);
    POINT destination{area.x, area.y};
    SIZE size{area.width, area.height};
    POINT source{0, 0};
    BLENDFUNCTION blend{
        .BlendOp = AC_SRC_OVER, .BlendFlags = 0, .SourceConstantAlpha = 255, .AlphaFormat = AC_SRC_ALPHA};
    UpdateLayeredWindow(window_, screen, &destination, &size, frame_dc_, &source, 0, &blend, ULW_ALPHA);
    ReleaseDC(nullptr, screen);
    keep_on_top(area);
  }

  void keep_on_top(const Rect& area) override {
    SetWindowPos(window_, HWND_TOPMOST, area.x, area.y, area.width, area.height, SWP_NOACTIVATE);
  }

  void show() override { ShowWindow(window_, SW_SHOWNOACTIVATE); }
  void hide() override { ShowWindow(window_, SW_HIDE); }

  void set_click_through(bool through) override {
    auto style = GetWindowLongPtrW(window_, GWL_EXSTYLE);
    // On a layered window this style lets the mouse through to whatever lies below. Only that bit
    // changes; the other styles are read and written back.
    style = through ? style | WS_EX_TRANSPARENT : style & ~static_cast<LONG_PTR>(WS_EX_TRANSPARENT);
    SetWindowLongPtrW(window_, GWL_EXSTYLE, style);
  }

  void capture_mouse(bool capture) override {
    if (capture) {
      SetCapture(window_);
    } else {
      ReleaseCapture();
    }
  }

  // Draws white text on black and returns the brightness of each pixel as its coverage. The mask
  // is empty if the size is not positive, the text measures nothing or the bitmap cannot be made.
  TextMask render_text(std::string_view text, int size) override {
    if (!text_dc_) text_dc_ = CreateCompatibleDC(nullptr);
    if (!text_dc_ || size <= 0) return {};
    const auto wide = to_wide(text);
    const HGDIOBJ old_font = SelectObject(text_dc_, font(size));
    RECT measured{};
    DrawTextW(text_dc_, wide.c_str(), static_cast<int>(wide.size()), &measured,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // One spare column on each side leaves room for smoothed edges. Text measured at 40 by 16
    // gives a mask of 42 by 16, or 672 values. Empty text gives a width of 2, which the check for
    // 3 below rejects.
    const int width = measured.right - measured.left + 2;
    const int height = measured.bottom - measured.top;
    TextMask mask;
    void* bits = nullptr;
    HBITMAP bitmap = height >= 1 && width >= 3 ? top_down_bitmap(text_dc_, width, height, &bits) : nullptr;
    if (bitmap) {
      const HGDIOBJ old_bitmap = SelectObject(text_dc_, bitmap);
      std::memset(bits, 0, static_cast<std::size_t>(width) * height * 4);
      SetBkMode(text_dc_, TRANSPARENT);
      SetTextColor(text_dc_, RGB(255, 255, 255));
      RECT place{1, 0, width, height};
      DrawTextW(text_dc_, wide.c_str(), static_cast<int>(wide.size()), &place, DT_SINGLELINE | DT_NOPREFIX);
      // GDI may queue its drawing, so it has to finish before the pixels are read directly.
      GdiFlush();
      mask.width = width;
      mask.height = height;
      mask.coverage.resize(static_cast<std::size_t>(width) * height);
      const auto* pixels = static_cast<const std::uint32_t*>(bits);
      // Greyscale smoothing gives all three colour channels the same value, so green alone is
      // enough: 0x00808080 becomes 0x80.
      for (std::size_t i = 0; i < mask.coverage.size(); ++i) mask.coverage[i] = (pixels[i] >> 8) & 0xff;
      // The bitmap has to leave the context before it can be deleted.
      SelectObject(text_dc_, old_bitmap);
      DeleteObject(bitmap);
    }
    SelectObject(text_dc_, old_font);
    return mask;
  }

 private:
  static HBITMAP top_down_bitmap(HDC dc, int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first, so pixel x,y lies at index y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
  }

  HFONT font(int size) {
    // The first use of a size inserts a null entry, so a font that could not be made is tried
    // again next time. The negative height below asks for character height, without the internal
    // leading.
    auto& font = fonts_[size];
    if (!font) {
      font = CreateFontW(-size, 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI Semibold");
    }
    return font;
  }

  void drop_frame() {
    if (frame_dc_ && previous_) SelectObject(frame_dc_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (frame_dc_) DeleteDC(frame_dc_);
    frame_dc_ = nullptr;
    bitmap_ = nullptr;
    previous_ = nullptr;
    pixels_ = nullptr;
    width_ = height_ = 0;
  }

  HWND window_;
  HDC frame_dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  HDC text_dc_ = nullptr;
  std::map<int, HFONT> fonts_;
};

}  // namespace

Result<std::unique_ptr<OverlayWindow>> create_overlay_window() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = overlay_wndproc;
  window_class.lpszClassName = kClassName;
  // The class stays registered, so a second call fails here and the window can still be made. A
  // failure that matters shows in the null window below.
  RegisterClassExW(&window_class);
  HWND window =
      CreateWindowExW(WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE,
                      kClassName, L"Mirn Overlay", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (!window) return fail("the overlay window could not be made");
  // The window starts hidden and click-through; show and set_click_through change that.
  published = window;
  return std::make_unique<Win32OverlayWindow>(window);
}

void close_overlay_window() {
  // Posting works from any thread, whereas DestroyWindow works only on the window's own. The
  // default handling of WM_CLOSE destroys the window, which leads to WM_DESTROY and the end of the
  // loop.
  if (HWND window = published.load()) PostMessageW(window, WM_CLOSE, 0, 0);
}

}  // namespace mirn::platform
