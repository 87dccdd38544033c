/*
 * Keeps each window's state in memory and sends the driver one JSON line, under the window's role,
 * for a call that changes it. Lines from the driver come back through handle_window_line, which
 * posts them to the event loop; handle_line then changes the state or runs a callback from the
 * options. The lock guards one outer rectangle in physical pixels and four flags, and the bounds,
 * monitor and client size are worked out from these when asked for.
 */
#include "platform/window.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

#include "base/guarded.h"
#include "platform/headless/driver.h"

// Windows whose state is only simulated, as a Windows desktop would keep it. The driver hears of every change.

namespace mirn::platform {
namespace {

using headless::send_to_driver;

/// Of a native frame, in logical pixels: thin borders and a title bar.
struct Frame {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class HeadlessWindow;

// Main thread only, like the windows themselves.
std::vector<HeadlessWindow*> live_windows;
// The first window gets 0x10010 and the next 0x10020. Closing a window does not give its number
// back, so a late job cannot hit a newer window.
WindowHandle last_handle = 0x10000;

// Halves round away from zero: the 31 pixels of a title bar at scale 1.5 are 46.5 and become 47.
int scaled(double logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

Json size_value(LogicalSize size) { return {{"width", size.width}, {"height", size.height}}; }

// 0 inside the rectangle. The right and bottom edges are exclusive: for a screen 1920 wide at x 0,
// the point 1920 is 1 away, so a neighbour starting there wins.
double distance_to(const Rect& rect, int x, int y) {
  const auto dx = std::max({rect.x - x, 0, x - (rect.x + rect.width - 1)});
  const auto dy = std::max({rect.y - y, 0, y - (rect.y + rect.height - 1)});
  return std::hypot(dx, dy);
}

class HeadlessWindow final : public Window {
 public:
  explicit HeadlessWindow(WindowOptions options)
      : options_(std::move(options)), handle_(last_handle += 0x10), role_(headless::role_name(options_.role)) {
    // Set before resize_normal, which adds the frame: a client area of 800 x 600 at scale 1
    // becomes 802 x 632 outside.
    if (options_.native_frame) frame_ = {1, 31, 1, 1};
    const auto screen = nearest_monitor(0, 0);
    // Writes the whole rectangle, so it has to come before resize_normal fills in width and
    // height.
    locked()->normal = {screen.work_area.x + 26, screen.work_area.y + 26, 0, 0};
    resize_normal(options_.size, screen.scale);
    live_windows.push_back(this);
    report("created", {{"title", options_.title},
                       {"width", options_.size.width},
                       {"height", options_.size.height},
                       {"minWidth", options_.minimum_size.width},
                       {"minHeight", options_.minimum_size.height},
                       {"nativeFrame", options_.native_frame},
                       {"resizable", options_.resizable}});
  }

  ~HeadlessWindow() override {
    // From here on, posted resizes and driver lines no longer find this window.
    std::erase(live_windows, this);
    report("closed", true);
  }

  Result<void> open_webview(WebviewOptions options) override {
    if (webview_) return fail("the window has a webview already");
    webview_ = std::move(options);
    open_webview_line();
    return {};
  }

  void run_script(std::string_view script) override { report("script", script); }

  void set_zoom(double factor) override { report("zoom", factor); }

  // The driver loads the document again as it did the first time.
  void reload_page() override {
    if (webview_) open_webview_line();
  }

  void use_native_frame() override {
    // The outer rectangle stays, so the client area gives way: 800 x 600 without a frame becomes
    // 798 x 568 at scale 1.
    frame_ = {1, 31, 1, 1};
    report("nativeFrame", true);
  }

  WindowHandle handle() const override { return handle_; }
  bool is_visible() const override { return locked()->visible; }
  bool is_minimized() const override { return locked()->minimized; }
  bool is_maximized() const override { return locked()->maximized; }
  bool is_fullscreen() const override { return locked()->fullscreen; }

  Rect outer_bounds() const override {
    // A copy, so that the lock is released before monitor() takes it again.
    const auto state = *locked();
    const auto screen = monitor();
    // Full screen wins over maximised. `normal` is left alone by both, so the old place returns
    // when they end.
    if (state.fullscreen) return screen.bounds;
    if (state.maximized) return screen.work_area;
    return state.normal;
  }

  // The reverse of resize_normal. At scale 1.5 a framed width of 800 is 1203 outside; less 3 for
  // the borders and divided by 1.5 it is 800 again.
  LogicalSize client_size() const override {
    const auto outer = outer_bounds();
    const auto scale = monitor().scale;
    const auto framed = !is_fullscreen();
    const auto width = outer.width - (framed ? scaled(frame_.left + frame_.right, scale) : 0);
    const auto height = outer.height - (framed ? scaled(frame_.top + frame_.bottom, scale) : 0);
    return {width / scale, height / scale};
  }

  // Chosen by the centre of the normal rectangle, also while the window is maximised or in full
  // screen.
  Monitor monitor() const override {
    const auto normal = locked()->normal;
    return nearest_monitor(normal.x + normal.width / 2, normal.y + normal.height / 2);
  }

  void show() override {
    // Must precede resized(), which does nothing for a hidden window.
    locked()->visible = true;
    report("show", true);
    resized();
  }

  void minimize() override {
    locked()->minimized = true;
    report("minimize", true);
  }

  void set_maximized(bool on) override {
    {
      // The inner scope frees the lock before resized() reads the state again.
      auto state = locked();
      state->maximized = on;
      if (on) state->minimized = false;
    }
    report("maximize", on);
    resized();
  }

  void set_fullscreen(bool on) override {
    // `maximized` keeps its value, so a maximised window is maximised again after full screen.
    locked()->fullscreen = on;
    report("fullscreen", on);
    resized();
  }

  void set_client_size(LogicalSize size) override {
    // Changes the normal rectangle alone; a maximised window shows the new size once restored.
    resize_normal(size, monitor().scale);
    report("clientSize", size_value(size));
    resized();
  }

  void move_to(int x, int y) override {
    {
      auto state = locked();
      state->normal.x = x;
      state->normal.y = y;
    }
    report("move", {{"x", x}, {"y", y}});
  }

  void begin_drag() override { report("drag", true); }
  void begin_resize(WindowEdge edge) override { report("resize", static_cast<int>(edge)); }

  std::string_view role() const { return role_; }

  /// A line of the driver that names this window's role.
  void handle_line(const Json& line) {
    if (line.contains("close")) {
      // A request only: the window stays open until its owner drops it.
      if (options_.on_close_request) options_.on_close_request();
    } else if (line.contains("resizeTo")) {
      const auto& size = line["resizeTo"];
      // Not reported back, since the driver itself asked for this size.
      resize_normal({number_at(size, "width"), number_at(size, "height")}, monitor().scale);
      resized();
    } else if (!webview_) {
      headless::send_to_driver(Json{{"driverError", fmt::format("the {} window has no webview", role_)}});
    } else if (line.contains("message")) {
      // Without a "source" the message counts as coming from the address last opened or last
      // allowed by "navigate".
      const auto source = line.contains("source") ? text_at(line, "source") : address_;
      if (webview_->on_message) webview_->on_message(source, text_at(line, "message"));
    } else if (line.contains("navigate")) {
      const auto& address = text_at(line, "navigate");
      // Without a callback every address is allowed. A refused one leaves address_ as it was, so
      // later messages keep their old source.
      const auto allowed = !webview_->allow_navigation || webview_->allow_navigation(address);
      if (allowed) address_ = address;
      send_to_driver(Json{{"window", role_}, {"navigation", address}, {"allowed", allowed}});
    } else if (line.contains("newWindow")) {
      if (webview_->on_new_window) webview_->on_new_window(text_at(line, "newWindow"));
    } else if (line.contains("pageFailed")) {
      const auto& kind = text_at(line, "pageFailed");
      // Any other text, "ended" included, counts as an ended page.
      const auto failure = kind == "unresponsive" ? PageFailure::kUnresponsive
                           : kind == "host"       ? PageFailure::kHostEnded
                                                  : PageFailure::kEnded;
      if (webview_->on_page_failed) webview_->on_page_failed(failure);
    } else {
      headless::send_to_driver(Json{{"driverError", fmt::format("unknown window line: {}", to_json_text(line))}});
    }
  }

 private:
  struct State {
    Rect normal;  ///< Outer, physical, while neither maximised nor in full screen.
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
  };

  Guarded<State>::Lock locked() const { return state_.lock(); }

  static Monitor nearest_monitor(int x, int y) {
    const auto monitors = list_monitors();
    // The list is never empty, as simulated_monitors falls back to a default, so the result can be
    // dereferenced. On a tie the first monitor wins.
    return *std::min_element(monitors.begin(), monitors.end(), [&](const Monitor& a, const Monitor& b) {
      return distance_to(a.bounds, x, y) < distance_to(b.bounds, x, y);
    });
  }

  void resize_normal(LogicalSize size, double scale) {
    auto state = locked();
    // Frame and content are added before scaling, so the sum is rounded once.
    state->normal.width = scaled(size.width + frame_.left + frame_.right, scale);
    state->normal.height = scaled(size.height + frame_.top + frame_.bottom, scale);
  }

  void report(std::string_view key, Json value) const {
    Json line{{"window", role_}};
    line[std::string(key)] = std::move(value);
    send_to_driver(line);
  }

  void open_webview_line() {
    address_ = webview_->url.empty() ? "about:blank" : webview_->url;
    Json line{{"window", role_}, {"open", address_}, {"startScript", webview_->start_script}};
    if (webview_->url.empty()) line["html"] = webview_->html;
    send_to_driver(line);
  }

  // A real window hears of its new size on a later turn of the loop, and only while it is shown.
  void resized() {
    if (!is_visible()) return;
    // Captures the handle and not `this`, because the window may be gone when the job runs.
    post_to_event_loop([handle = handle_] {
      for (auto* window : live_windows) {
        if (window->handle_ == handle && window->options_.on_resize) window->options_.on_resize();
      }
    });
  }

  // Declared before role_, whose initialiser reads the role from here after the parameter was
  // moved away.
  WindowOptions options_;
  WindowHandle handle_;
  std::string role_;
  Frame frame_;
  mutable Guarded<State> state_;
  std::optional<WebviewOptions> webview_;
  std::string address_;
};

}  // namespace

Result<std::unique_ptr<Window>> create_window(WindowOptions options) {
  // Connecting comes first, because the refused roles arrive with the driver's welcome.
  TRY(headless::connect_driver());
  if (headless::window_refused(options.role)) return fail("the test driver refused this window");
  return std::make_unique<HeadlessWindow>(std::move(options));
}

std::vector<Monitor> list_monitors() {
  std::ignore = headless::connect_driver();
  return headless::simulated_monitors();
}

void show_error_box(std::string_view text) {
  if (headless::connect_driver()) return send_to_driver(Json{{"errorBox", text}});
  // Without a driver the text goes to stderr. The explicit length is needed as a string_view need
  // not end in a null.
  std::fprintf(stderr, "Mirn Client: %.*s\n", static_cast<int>(text.size()), text.data());
}

std::optional<Path> pick_file(WindowHandle, std::string_view title, const std::vector<FileFilter>& filters) {
  auto list = Json::array();
  for (const auto& filter : filters) list.push_back({{"label", filter.label}, {"pattern", filter.pattern}});
  const auto answer = headless::ask_driver("pickFile", {{"title", title}, {"filters", std::move(list)}});
  // A null path, the answer for a cancelled choice, and a lost driver both give nothing.
  if (!answer || !member(*answer, "path").is_string()) return std::nullopt;
  return Path(text_at(*answer, "path"));
}

// The driver sees what a paste would attach.
Result<void> copy_file_to_clipboard(WindowHandle, const Path& file) {
  send_to_driver(Json{{"clipboardFiles", Json::array({file.text()})}});
  return {};
}

namespace headless {

void handle_window_line(Json line) {
  // The reader thread calls this, and live_windows belongs to the main thread, so the search
  // itself runs in the job.
  post_to_event_loop([line = std::move(line)] {
    const auto& role = text_at(line, "window");
    // The newest window of a role is the one that the driver means: an older one is on its way out.
    for (auto it = live_windows.rbegin(); it != live_windows.rend(); ++it) {
      // Returns straight away: a callback may open or drop windows, which would invalidate the
      // iterator.
      if ((*it)->role() == role) return (*it)->handle_line(line);
    }
    send_to_driver(Json{{"driverError", fmt::format("no {} window is open", role)}});
  });
}

}  // namespace headless
}  // namespace mirn::platform
