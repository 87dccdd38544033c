#include "core/ui_events.h"

#include "base/guarded.h"
#include "core/log.h"

namespace mirn {
namespace {

Guarded<UiSender> ui_sender;

}  // namespace

void install_ui_sender(UiSender sender) {
  if (const auto installed = ui_sender.lock(); !*installed) *installed = std::move(sender);
}

void send_ui_command(UiEvent event) {
  if (const auto send = ui_sender.copy()) send(std::move(event));
}

void emit_page_event(std::string_view type, const Json& data) {
  send_ui_command(RunScript{fmt::format(R"(window.__launcherEvent && window.__launcherEvent({{"type":{},"data":{}}}))",
                                        to_json_text(type), to_json_text(data))});
}

void show_toast(std::string_view kind, std::string_view text) {
  emit_page_event("toast", {{"kind", kind}, {"text", text}});
}

void log_and_show(std::string_view text) {
  log_line(text);
  emit_page_event("log", text);
}

}  // namespace mirn
