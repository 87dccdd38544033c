#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "platform/window.h"

// What the files of the GTK host share. Main thread only, unless it says otherwise.

namespace mirn::platform::gtk {

/// Initialises GTK once. False without a display, or on another thread.
bool ensure_gtk();

/// Any thread.
bool on_main_thread();

/// Runs `work` on the main thread and waits until it has; at once when called there. Any thread.
void run_on_main_thread(const std::function<void()>& work);

/// One of our windows by its handle, else the first one, for dialogs that need an owner; null without windows.
GtkWindow* find_window(WindowHandle handle);

/// The webview of a window, with what its signals need.
class Webview {
 public:
  static Result<std::unique_ptr<Webview>> create(WebviewOptions options);
  ~Webview();

  GtkWidget* widget() const { return GTK_WIDGET(view_); }
  void run_script(std::string_view script);
  void set_zoom(double factor);
  void reload_page();

 private:
  explicit Webview(WebviewOptions options) : options_(std::move(options)) {}

  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, Webview* self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   Webview* self);
  static gboolean on_tls_errors(WebKitWebView* view, char* failing_uri, GTlsCertificate* certificate,
                                GTlsCertificateFlags errors, Webview* self);
  static void on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason, Webview* self);
  static void on_responsive_changed(WebKitWebView* view, GParamSpec*, Webview* self);
  static gboolean on_still_unresponsive(gpointer self);
  void report_failure(PageFailure failure);
  void load_start_page();

  WebviewOptions options_;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  guint unresponsive_timer_ = 0;
};

}  // namespace mirn::platform::gtk
