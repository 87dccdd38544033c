#pragma once

#include <unknwn.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "platform/window.h"

// What the files of the WebView2 host share. Main thread only.

namespace mirn::platform::win32 {

/// One webview filling a parent window's client area.
class Webview {
 public:
  /// Waits, pumping messages, until the runtime has made its controller; fails when there is no runtime.
  static Result<std::unique_ptr<Webview>> create(HWND parent, WebviewOptions options);
  ~Webview();

  void run_script(std::string_view script);
  void set_zoom(double factor);
  /// Navigates to the first page again; a failed page process is replaced by a new one.
  void reload_page();
  /// After the parent's size or position changed, or it took the focus.
  void fit_to_parent();
  void parent_moved();
  void take_focus();

 private:
  Webview(HWND parent, WebviewOptions options);
  Result<void> start();
  void configure();
  void hook_events();
  void load_start_page();
  void report_failure(PageFailure failure) const;
  void still_unresponsive();
  void end_unresponsive_spell();
  /// For every handler: what one throws reaches `on_fault`.
  std::function<void(std::string_view)> fault_report() const;
  /// Keeps the webview alive for callbacks that may come after this object has gone.
  std::function<void()> start_page_loader() const;

  HWND parent_;
  WebviewOptions options_;
  IUnknown* controller_ = nullptr;
  IUnknown* webview_ = nullptr;
  std::optional<Instant> unresponsive_since_;  ///< Of the spell that has not been reported yet, or of its report.
  Instant last_unresponsive_{};
};

/// The hidden window of the event loop; made on first use, on the main thread.
HWND loop_window();

/// Nested pumps (the webview's creation) hold the queue back, so that no job meets a half-built window.
void hold_jobs(bool on);

}  // namespace mirn::platform::win32
