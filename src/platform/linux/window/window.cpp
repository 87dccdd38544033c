/*
 * Implements the program's top-level windows on GTK and describes the monitors. create_window
 * checks the thread and the display, then builds a GtkHostWindow, which has its native surface at
 * once but stays hidden until show; open_webview puts the page inside. GTK's signals reach static
 * handlers that get the object as user data, update its cached state and call the callbacks in its
 * options. Living windows are also listed in live_windows, where find_window looks for a dialog's
 * owner.
 */
#include "platform/window.h"

#include <gdk/gdkx.h>

#include <cmath>

#include "platform/linux/window/gtk_host.h"

namespace mirn::platform {
namespace gtk {
namespace {

class GtkHostWindow;

// Pointers without ownership, oldest window first: the constructor appends and the destructor
// erases. There is no lock, so use it on the main thread only.
std::vector<GtkHostWindow*> live_windows;

GdkWindowEdge gdk_edge(WindowEdge edge) {
  switch (edge) {
    case WindowEdge::kLeft:
      return GDK_WINDOW_EDGE_WEST;
    case WindowEdge::kRight:
      return GDK_WINDOW_EDGE_EAST;
    case WindowEdge::kTop:
      return GDK_WINDOW_EDGE_NORTH;
    case WindowEdge::kTopLeft:
      return GDK_WINDOW_EDGE_NORTH_WEST;
    case WindowEdge::kTopRight:
      return GDK_WINDOW_EDGE_NORTH_EAST;
    case WindowEdge::kBottom:
      return GDK_WINDOW_EDGE_SOUTH;
    case WindowEdge::kBottomLeft:
      return GDK_WINDOW_EDGE_SOUTH_WEST;
    case WindowEdge::kBottomRight:
      return GDK_WINDOW_EDGE_SOUTH_EAST;
  }
  // Reached only by a value outside the enumeration.
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

// GDK measures in logical units, and the factor turns them into device pixels: at scale 2, {10,
// 20, 800, 600} becomes {20, 40, 1600, 1200}.
Rect scaled_rect(const GdkRectangle& rect, int scale) {
  return {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
}

Monitor describe_monitor(GdkMonitor* monitor) {
  GdkRectangle bounds;
  GdkRectangle work_area;
  gdk_monitor_get_geometry(monitor, &bounds);
  gdk_monitor_get_workarea(monitor, &work_area);
  const auto scale = gdk_monitor_get_scale_factor(monitor);
  return {scaled_rect(bounds, scale), scaled_rect(work_area, scale), static_cast<double>(scale)};
}

class GtkHostWindow final : public Window {
 public:
  explicit GtkHostWindow(WindowOptions options) : options_(std::move(options)) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // GTK holds a reference of its own to a top-level window. This second one keeps window_ a
    // valid object after gtk_widget_destroy, until the destructor releases it.
    g_object_ref_sink(window_);
    gtk_window_set_title(window_, options_.title.c_str());
    gtk_window_set_default_size(window_, logical(options_.size.width), logical(options_.size.height));
    GdkGeometry hints{};
    hints.min_width = logical(options_.minimum_size.width);
    hints.min_height = logical(options_.minimum_size.height);
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_decorated(window_, options_.native_frame);
    gtk_window_set_resizable(window_, options_.resizable);
    paint_background();
    if (options_.role == WindowRole::kMain) {
      // Another launcher tells ours from any window of the same title by this class, which X11 takes at creation.
      const std::string name(kMainWindowClass);
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      gtk_window_set_wmclass(window_, name.c_str(), name.c_str());
      G_GNUC_END_IGNORE_DEPRECATIONS
    }
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
    // Creates the native surface without showing it, so handle() can answer before show. The
    // window class has to be set before this line.
    gtk_widget_realize(GTK_WIDGET(window_));
    live_windows.push_back(this);
  }

  // The order matters. The window leaves the list first, so that find_window can't return it half
  // destroyed, and its handlers go before gtk_widget_destroy can emit anything to them. The
  // webview holds its own reference to the view, so it outlives the destroyed container and can
  // still disconnect its signals.
  ~GtkHostWindow() override {
    std::erase(live_windows, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
    webview_.reset();
    g_object_unref(window_);
  }

  GtkWindow* gtk_window() const { return window_; }

  Result<void> open_webview(WebviewOptions options) override {
    // A GtkWindow holds a single child, so there is no place for a second view.
    if (webview_) return fail("the window has a webview already");
    webview_ = TRY(Webview::create(std::move(options)));
    gtk_container_add(GTK_CONTAINER(window_), webview_->widget());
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
    options_.native_frame = true;
    gtk_window_set_decorated(window_, TRUE);
  }

  WindowHandle handle() const override {
    auto* surface = gtk_widget_get_window(GTK_WIDGET(window_));
    // 0 stands for no handle: the display isn't X11, or the surface doesn't exist.
    return surface && GDK_IS_X11_WINDOW(surface) ? static_cast<WindowHandle>(GDK_WINDOW_XID(surface)) : 0;
  }

  bool is_visible() const override { return gtk_widget_get_visible(GTK_WIDGET(window_)); }
  bool is_minimized() const override { return minimized_; }
  bool is_maximized() const override { return maximized_; }
  bool is_fullscreen() const override { return fullscreen_; }

  Rect outer_bounds() const override {
    const auto scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    auto* surface = gtk_widget_get_window(GTK_WIDGET(window_));
    GdkRectangle frame{};
    // An unmapped window has no frame on the screen yet, so GTK's remembered position and size
    // stand in; that size leaves the decorations out.
    if (surface && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
      gdk_window_get_frame_extents(surface, &frame);
    } else {
      gtk_window_get_position(window_, &frame.x, &frame.y);
      gtk_window_get_size(window_, &frame.width, &frame.height);
    }
    return scaled_rect(frame, scale);
  }

  // Asked of the display server, as outer_bounds is: GTK's own size waits for a configure event that a quit
  // right after a resize never handles.
  LogicalSize client_size() const override {
    int width = 0;
    int height = 0;
    auto* surface = gtk_widget_get_window(GTK_WIDGET(window_));
    if (surface && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
      gdk_window_get_geometry(surface, nullptr, nullptr, &width, &height);
    } else {
      gtk_window_get_size(window_, &width, &height);
    }
    // Not multiplied by the scale, unlike outer_bounds. set_client_size takes the same unit, so a
    // size read here can be handed back as it is.
    return {static_cast<double>(width), static_cast<double>(height)};
  }

  Monitor monitor() const override {
    auto* display = gtk_widget_get_display(GTK_WIDGET(window_));
    auto* surface = gtk_widget_get_window(GTK_WIDGET(window_));
    auto* nearest = surface ? gdk_display_get_monitor_at_window(display, surface) : nullptr;
    // Some displays name no primary monitor, so the first in the list is the last resort; without
    // one the result is a default Monitor.
    if (!nearest) nearest = gdk_display_get_primary_monitor(display);
    if (!nearest) nearest = gdk_display_get_monitor(display, 0);
    return nearest ? describe_monitor(nearest) : Monitor{};
  }

  void show() override { gtk_window_present(window_); }

  void minimize() override {
    minimized_ = true;
    gtk_window_iconify(window_);
  }

  void set_maximized(bool on) override {
    maximized_ = on;
    on ? gtk_window_maximize(window_) : gtk_window_unmaximize(window_);
  }

  void set_fullscreen(bool on) override {
    fullscreen_ = on;
    on ? gtk_window_fullscreen(window_) : gtk_window_unfullscreen(window_);
  }

  void set_client_size(LogicalSize size) override {
    gtk_window_resize(window_, logical(size.width), logical(size.height));
  }

  void move_to(int x, int y) override {
    const auto scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    // Takes device pixels, as outer_bounds returns them, while GTK wants logical units. The
    // division drops the remainder: at scale 2, x = 101 becomes 50, which is pixel 100.
    gtk_window_move(window_, x / scale, y / scale);
  }

  void begin_drag() override {
    int x = 0;
    int y = 0;
    const auto button = pointer(x, y);
    // From here the window manager moves the window with the pointer until the button is released.
    gtk_window_begin_move_drag(window_, button, x, y, gtk_get_current_event_time());
  }

  void begin_resize(WindowEdge edge) override {
    int x = 0;
    int y = 0;
    const auto button = pointer(x, y);
    gtk_window_begin_resize_drag(window_, gdk_edge(edge), button, x, y, gtk_get_current_event_time());
  }

 private:
  // The webview's own background shows only once it has drawn; the window's shows before, and must not flash.
  void paint_background() {
    auto* css = gtk_css_provider_new();
    // The same colour as kBackground in webview.cpp (11, 11, 13); change both together, or the
    // switch from window to page becomes visible.
    gtk_css_provider_load_from_data(css, "window { background-color: #0B0B0D; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
  }

  // Rounds to the nearest whole unit, halves away from zero: 799.5 becomes 800.
  static int logical(double size) { return static_cast<int>(std::lround(size)); }

  // The page asks for the move after its own mouse press, so the pointer is where the press began.
  int pointer(int& x, int& y) const {
    // Gives root coordinates, which both drag calls expect. Without a seat or a pointer device, x
    // and y keep the caller's zeros.
    auto* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_)));
    auto* device = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (device) gdk_device_get_position(device, nullptr, &x, &y);
    return GDK_BUTTON_PRIMARY;
  }

  static gboolean on_delete(GtkWidget*, GdkEvent*, GtkHostWindow* self) {
    if (self->options_.on_close_request) self->options_.on_close_request();
    // TRUE stops GTK's default handler, which would destroy the window underneath this object.
    // Closing is left to the owner, and without a callback the request has no effect.
    return TRUE;
  }

  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, GtkHostWindow* self) {
    // Configure events also come for plain moves, so only a changed size is passed on. The new
    // size is stored before the callback runs, and FALSE lets GTK go on with its own layout.
    if (event->width != self->width_ || event->height != self->height_) {
      self->width_ = event->width;
      self->height_ = event->height;
      if (self->options_.on_resize) self->options_.on_resize();
    }
    return FALSE;
  }

  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, GtkHostWindow* self) {
    const auto state = event->new_window_state;
    self->minimized_ = state & GDK_WINDOW_STATE_ICONIFIED;
    self->maximized_ = state & GDK_WINDOW_STATE_MAXIMIZED;
    self->fullscreen_ = state & GDK_WINDOW_STATE_FULLSCREEN;
    // Minimizing updates its flag above but doesn't count as a resize; only a change of the
    // maximized or fullscreen bit calls on_resize.
    const auto changed = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN;
    if ((event->changed_mask & changed) && self->options_.on_resize) self->options_.on_resize();
    return FALSE;
  }

  WindowOptions options_;
  GtkWindow* window_ = nullptr;
  std::unique_ptr<Webview> webview_;
  // Set at once by our own calls, so that a hidden window answers as it will look; the system confirms later.
  bool minimized_ = false;
  bool maximized_ = false;
  bool fullscreen_ = false;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace

GtkWindow* find_window(WindowHandle handle) {
  for (auto* window : live_windows) {
    // Windows without an X11 handle all answer 0, so a zero must not be compared; it falls through
    // to the oldest window.
    if (handle && window->handle() == handle) return window->gtk_window();
  }
  return live_windows.empty() ? nullptr : live_windows.front()->gtk_window();
}

}  // namespace gtk

Result<std::unique_ptr<Window>> create_window(WindowOptions options) {
  // ensure_gtk is false on other threads too, so this check comes first to give the fitting
  // message.
  if (!gtk::on_main_thread()) return fail("windows belong to the main thread");
  if (!gtk::ensure_gtk()) return fail("there is no display to open a window on");
  return std::make_unique<gtk::GtkHostWindow>(std::move(options));
}

std::vector<Monitor> list_monitors() {
  std::vector<Monitor> monitors;
  // The list is empty without a display, and also when called off the main thread.
  if (!gtk::ensure_gtk()) return monitors;
  auto* display = gdk_display_get_default();
  for (int i = 0, count = gdk_display_get_n_monitors(display); i < count; ++i) {
    monitors.push_back(gtk::describe_monitor(gdk_display_get_monitor(display, i)));
  }
  return monitors;
}

}  // namespace mirn::platform
