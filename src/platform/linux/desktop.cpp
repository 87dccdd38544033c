#include "platform/desktop.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// XCB rather than Xlib: Xlib reports a window that vanished meanwhile to one error handler for the whole
// process, which the window host owns. Each call opens its own connection, so any thread may call.

namespace mirn::platform {
namespace {

// Connecting reads the authority file, whose name libXau builds in a buffer of its own: one connect at a time.
xcb_connection_t* connect_to_display() {
  static std::mutex connecting;
  const std::lock_guard lock(connecting);
  return xcb_connect(nullptr, nullptr);
}

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

class Display {
 public:
  Display() : connection_(connect_to_display()) {
    if (xcb_connection_has_error(connection_)) return;
    if (const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data) root_ = screen->root;
  }
  ~Display() { xcb_disconnect(connection_); }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  explicit operator bool() const { return root_ != 0; }
  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t root() const { return root_; }

  xcb_atom_t atom(std::string_view name) {
    const auto known = atoms_.find(name);
    if (known != atoms_.end()) return known->second;
    const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data());
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr), std::free);
    const auto atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    atoms_.emplace(name, atom);
    return atom;
  }

  /// The property's bytes, or nothing when the window lacks it or has gone. `type` may be `XCB_ATOM_ANY`, and
  /// `found` then tells which it was.
  std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, xcb_atom_t* found = nullptr) {
    const auto cookie = xcb_get_property(connection_, 0, window, name, type, 0, 1 << 20);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr), std::free);
    if (!reply || reply->type == XCB_ATOM_NONE) return {};
    if (found) *found = reply->type;
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    return {static_cast<const char*>(xcb_get_property_value(reply.get())), length};
  }

  std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    const auto bytes = property(window, name, type);
    std::vector<std::uint32_t> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
  }

  void send(xcb_window_t target, xcb_window_t window, xcb_atom_t type, std::array<std::uint32_t, 5> data,
            std::uint32_t mask) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(connection_, 0, target, mask, reinterpret_cast<const char*>(&event));
    // The server drops what it has not handled yet when the connection closes, so wait until it has.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
  std::map<std::string, xcb_atom_t, std::less<>> atoms_;
};

constexpr std::uint32_t kIconicState = 3;

bool minimized_in(Display& display, xcb_window_t window) {
  for (const auto state : display.cardinals(window, display.atom("_NET_WM_STATE"), XCB_ATOM_ATOM)) {
    if (state == display.atom("_NET_WM_STATE_HIDDEN")) return true;
  }
  const auto wm_state = display.atom("WM_STATE");
  const auto values = display.cardinals(window, wm_state, wm_state);
  return !values.empty() && values[0] == kIconicState;
}

// WM_CLASS holds the instance name and then the class, each ending in a zero byte.
std::string class_of(Display& display, xcb_window_t window) {
  auto bytes = display.property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
  const auto split = bytes.find('\0');
  if (split == std::string::npos) return bytes;
  std::string name = bytes.substr(split + 1);
  if (const auto end = name.find('\0'); end != std::string::npos) name.resize(end);
  return name.empty() ? bytes.substr(0, split) : name;
}

std::string latin1_to_utf8(std::string_view text) {
  std::string converted;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      converted += c;
    } else {
      converted += static_cast<char>(0xC0 | (byte >> 6));
      converted += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return converted;
}

// Older programs set only WM_NAME, whose STRING type is Latin-1.
std::string title_of(Display& display, xcb_window_t window) {
  auto title = display.property(window, display.atom("_NET_WM_NAME"), display.atom("UTF8_STRING"));
  if (!title.empty()) return title;
  xcb_atom_t type = XCB_ATOM_NONE;
  title = display.property(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, &type);
  return type == XCB_ATOM_STRING ? latin1_to_utf8(title) : title;
}

Rect bounds_of(Display& display, xcb_window_t window) {
  auto* connection = display.connection();
  const Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), std::free);
  if (!geometry) return {};
  const Reply<xcb_translate_coordinates_reply_t> origin(
      xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, display.root(), 0, 0),
                                      nullptr),
      std::free);
  return {origin ? origin->dst_x : geometry->x, origin ? origin->dst_y : geometry->y, geometry->width,
          geometry->height};
}

DesktopWindow describe(Display& display, xcb_window_t window) {
  DesktopWindow described{.handle = window};
  const auto pid = display.cardinals(window, display.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
  if (!pid.empty()) described.process = pid[0];
  described.class_name = class_of(display, window);
  described.title = title_of(display, window);
  auto* connection = display.connection();
  const Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), std::free);
  described.visible = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  described.minimized = minimized_in(display, window);
  described.bounds = bounds_of(display, window);
  return described;
}

constexpr std::uint32_t kToWindowManager = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
// The sender of a request in _NET_ACTIVE_WINDOW: a pager, which window managers obey without a focus check.
constexpr std::uint32_t kFromPager = 2;

}  // namespace

std::vector<DesktopWindow> list_desktop_windows() {
  Display display;
  if (!display) return {};
  std::vector<DesktopWindow> windows;
  for (const auto window : display.cardinals(display.root(), display.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
    windows.push_back(describe(display, window));
  }
  return windows;
}

WindowHandle foreground_window() {
  Display display;
  if (!display) return 0;
  const auto active = display.cardinals(display.root(), display.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
  return active.empty() ? 0 : active[0];
}

ProcessId window_process(WindowHandle window) {
  Display display;
  if (!display || window == 0) return 0;
  const auto pid = display.cardinals(static_cast<xcb_window_t>(window), display.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
  return pid.empty() ? 0 : pid[0];
}

bool is_window_minimized(WindowHandle window) {
  Display display;
  return display && window != 0 && minimized_in(display, static_cast<xcb_window_t>(window));
}

std::vector<Rect> display_outputs() { return {}; }

std::optional<Rect> window_client_area(WindowHandle window) {
  Display display;
  if (!display || window == 0) return std::nullopt;
  const auto bounds = bounds_of(display, static_cast<xcb_window_t>(window));
  if (bounds.width == 0) return std::nullopt;
  return bounds;
}

void raise_window(WindowHandle window) {
  Display display;
  if (!display || window == 0) return;
  const auto id = static_cast<xcb_window_t>(window);
  xcb_map_window(display.connection(), id);
  display.send(display.root(), id, display.atom("_NET_ACTIVE_WINDOW"), {kFromPager, XCB_CURRENT_TIME, 0, 0, 0},
               kToWindowManager);
}

void lower_from_topmost(WindowHandle window) {
  Display display;
  if (!display || window == 0) return;
  constexpr std::uint32_t kRemove = 0;
  display.send(display.root(), static_cast<xcb_window_t>(window), display.atom("_NET_WM_STATE"),
               {kRemove, display.atom("_NET_WM_STATE_ABOVE"), 0, kFromPager, 0}, kToWindowManager);
}

void minimize_without_activation(WindowHandle window) {
  Display display;
  if (!display || window == 0) return;
  display.send(display.root(), static_cast<xcb_window_t>(window), display.atom("WM_CHANGE_STATE"),
               {kIconicState, 0, 0, 0, 0}, kToWindowManager);
}

void put_window_behind(WindowHandle window, WindowHandle below, const std::optional<Rect>& bounds) {
  Display display;
  if (!display || window == 0 || below == 0) return;
  const auto id = static_cast<xcb_window_t>(window);
  std::vector<std::uint32_t> values;
  std::uint16_t mask = XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE;
  if (bounds) {
    mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    values = {static_cast<std::uint32_t>(bounds->x), static_cast<std::uint32_t>(bounds->y),
              static_cast<std::uint32_t>(bounds->width), static_cast<std::uint32_t>(bounds->height)};
  }
  values.push_back(static_cast<std::uint32_t>(below));
  values.push_back(XCB_STACK_MODE_BELOW);
  xcb_map_window(display.connection(), id);
  xcb_configure_window(display.connection(), id, mask, values.data());
  xcb_flush(display.connection());
}

void restore_without_activation(WindowHandle window) {
  Display display;
  if (!display || window == 0) return;
  // Mapping an iconic window makes it normal again; the window manager decides about the focus.
  xcb_map_window(display.connection(), static_cast<xcb_window_t>(window));
  std::free(xcb_get_input_focus_reply(display.connection(), xcb_get_input_focus(display.connection()), nullptr));
}

void request_window_close(WindowHandle window) {
  Display display;
  if (!display || window == 0) return;
  const auto id = static_cast<xcb_window_t>(window);
  display.send(id, id, display.atom("WM_PROTOCOLS"), {display.atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME, 0, 0, 0},
               XCB_EVENT_MASK_NO_EVENT);
}

// X lets any client take the focus through the window manager.
void allow_foreground_change() {}

}  // namespace mirn::platform
