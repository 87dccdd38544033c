#include <fmt/format.h>

#include <utility>

#include "platform/environment.h"
#include "platform/linux/window/gtk_host.h"

namespace mirn::platform::gtk {
namespace {

// The page speaks to the program through `window.ipc`, whatever the host underneath. A hidden view gets no animation
// frames, and the page waits for one before it says that it is ready: while hidden, a timer stands in.
constexpr std::string_view kHostScript = R"js(
Object.defineProperty(window, 'ipc', {value: Object.freeze({
  postMessage: (text) => window.webkit.messageHandlers.ipc.postMessage(String(text)),
})});
(() => {
  const request = window.requestAnimationFrame.bind(window);
  const cancel = window.cancelAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => document.visibilityState === 'hidden'
    ? -setTimeout(() => callback(performance.now()), 16) : request(callback);
  window.cancelAnimationFrame = (id) => id < 0 ? clearTimeout(-id) : cancel(id);
})();
)js";

constexpr GdkRGBA kBackground{11 / 255.0, 11 / 255.0, 13 / 255.0, 1};
// Beyond WebKit's own few seconds.
constexpr guint kUnresponsiveSeconds = 10;

WebKitWebContext* new_context(const Path& data_folder) {
  // Without a folder of its own a page keeps nothing; relative folders would land in the working folder.
  if (data_folder.empty()) {
    auto* manager = webkit_website_data_manager_new_ephemeral();
    auto* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    return context;
  }
  const auto cache = data_folder / "cache";
  auto* manager = webkit_website_data_manager_new("base-data-directory", data_folder.text().c_str(),
                                                  "base-cache-directory", cache.text().c_str(), nullptr);
  auto* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  return context;
}

WebKitUserContentManager* new_content(std::string_view start_script) {
  auto* content = webkit_user_content_manager_new();
  const auto source = fmt::format("{}{}", kHostScript, start_script);
  auto* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  return content;
}

// The program's own requests trust the authority of SSL_CERT_FILE (a company proxy's) beside the system's; a page
// that the view shows must load where they do.
bool trusted_by_extra_authority(GTlsCertificate* certificate, const char* host) {
  const auto file = environment_variable("SSL_CERT_FILE");
  if (!file || file->empty()) return false;
  GError* error = nullptr;
  auto* database = g_tls_file_database_new(file->c_str(), &error);
  if (!database) {
    g_clear_error(&error);
    return false;
  }
  auto* identity = g_network_address_new(host, 443);
  const auto flags = g_tls_database_verify_chain(database, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER,
                                                 identity, nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, &error);
  g_clear_error(&error);
  g_object_unref(identity);
  g_object_unref(database);
  return flags == 0;
}

}  // namespace

Result<std::unique_ptr<Webview>> Webview::create(WebviewOptions options) {
  std::unique_ptr<Webview> self(new Webview(std::move(options)));
  auto* context = new_context(self->options_.user_data_folder);
  self->content_ = new_content(self->options_.start_script);
  auto* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, self->options_.developer_tools);
  self->view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                             self->content_, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(context);
  if (!self->view_) return fail("WebKitGTK could not create a webview");
  // The window holds the view once it is added; until then, and after, this reference keeps it for us.
  g_object_ref_sink(self->view_);
  webkit_web_view_set_background_color(self->view_, &kBackground);

  // The sender's document is the view's, not what the page might claim about itself.
  g_signal_connect(self->content_, "script-message-received::ipc", G_CALLBACK(on_script_message), self.get());
  if (!webkit_user_content_manager_register_script_message_handler(self->content_, "ipc")) {
    return fail("WebKitGTK refused the message handler");
  }
  g_signal_connect(self->view_, "decide-policy", G_CALLBACK(on_decide_policy), self.get());
  g_signal_connect(self->view_, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), self.get());
  g_signal_connect(self->view_, "web-process-terminated", G_CALLBACK(on_process_ended), self.get());
  g_signal_connect(self->view_, "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed), self.get());

  self->load_start_page();
  gtk_widget_show(self->widget());
  return self;
}

void Webview::load_start_page() {
  if (options_.url.empty()) {
    webkit_web_view_load_html(view_, options_.html.c_str(), nullptr);
  } else {
    webkit_web_view_load_uri(view_, options_.url.c_str());
  }
}

void Webview::reload_page() { load_start_page(); }

// The owner may drop or reload the view in answer, which WebKit's signal emission must not be inside of.
void Webview::report_failure(PageFailure failure) {
  if (!options_.on_page_failed) return;
  post_to_event_loop([callback = options_.on_page_failed, failure] { callback(failure); });
}

void Webview::on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason, Webview* self) {
  // Only the host ends the process itself, after it reported the page as unresponsive.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  self->report_failure(PageFailure::kEnded);
}

// WebKit calls a page unresponsive after a few seconds, which a busy page may take; one that stays so has hung and
// never comes back by itself. Its process is ended, so that a reload gets a fresh one.
void Webview::on_responsive_changed(WebKitWebView* view, GParamSpec*, Webview* self) {
  if (webkit_web_view_get_is_web_process_responsive(view)) {
    if (self->unresponsive_timer_) g_source_remove(std::exchange(self->unresponsive_timer_, 0));
    return;
  }
  if (!self->unresponsive_timer_) {
    self->unresponsive_timer_ = g_timeout_add_seconds(kUnresponsiveSeconds, on_still_unresponsive, self);
  }
}

gboolean Webview::on_still_unresponsive(gpointer data) {
  auto* self = static_cast<Webview*>(data);
  self->unresponsive_timer_ = 0;
  if (webkit_web_view_get_is_web_process_responsive(self->view_)) return G_SOURCE_REMOVE;
  self->report_failure(PageFailure::kUnresponsive);
  webkit_web_view_terminate_web_process(self->view_);
  return G_SOURCE_REMOVE;
}

Webview::~Webview() {
  if (unresponsive_timer_) g_source_remove(unresponsive_timer_);
  if (view_) {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_unref(view_);
  }
  if (content_) {
    g_signal_handlers_disconnect_by_data(content_, this);
    g_object_unref(content_);
  }
}

void Webview::run_script(std::string_view script) {
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void Webview::set_zoom(double factor) { webkit_web_view_set_zoom_level(view_, factor); }

void Webview::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, Webview* self) {
  if (!self->options_.on_message) return;
  auto* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  auto* text = jsc_value_to_string(value);
  const auto* source = webkit_web_view_get_uri(self->view_);
  self->options_.on_message(source ? source : "", text);
  g_free(text);
}

gboolean Webview::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   Webview* self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // What the view cannot show is saved, as a browser would.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_mime_type_supported(response)) return FALSE;
    webkit_policy_decision_download(decision);
    return TRUE;
  }
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    if (self->options_.on_new_window) self->options_.on_new_window(url);
    return TRUE;
  }
  if (!self->options_.allow_navigation || self->options_.allow_navigation(url)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean Webview::on_tls_errors(WebKitWebView* view, char* failing_uri, GTlsCertificate* certificate,
                                GTlsCertificateFlags, Webview*) {
  auto* uri = g_uri_parse(failing_uri, G_URI_FLAGS_NONE, nullptr);
  if (!uri) return FALSE;
  const char* host = g_uri_get_host(uri);
  const bool trusted = host && trusted_by_extra_authority(certificate, host);
  if (trusted) {
    webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view), certificate, host);
    webkit_web_view_load_uri(view, failing_uri);
  }
  g_uri_unref(uri);
  return trusted ? TRUE : FALSE;
}

}  // namespace mirn::platform::gtk
