/*
 * Carries events from other threads to one installed sender, and sign-in results back to a waiting
 * future. Page events become a script command that goes through the same sender. The sender and
 * the sign-in slot each have their own lock.
 */
#include "core/ui_events.h"

#include "base/guarded.h"
#include "core/log.h"

namespace mirn {
namespace {

Guarded<UiSender> ui_sender;
Guarded<std::optional<std::promise<SignInResult>>> sign_in_slot;

}  // namespace

void install_ui_sender(UiSender sender) {
  if (const auto installed = ui_sender.lock(); !*installed) *installed = std::move(sender);
}

void send_ui_command(UiEvent event) {
  // Calls a copy, so the lock is not held while the sender runs.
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

std::future<SignInResult> expect_sign_in_result() {
  std::promise<SignInResult> sender;
  auto receiver = sender.get_future();
  const auto slot = sign_in_slot.lock();
  // Answering the older promise first gives its waiter a proper result instead of a broken-promise
  // exception.
  if (*slot) (*slot)->set_value(SignInResult{fail("Microsoft sign-in was cancelled")});
  *slot = std::move(sender);
  return receiver;
}

void deliver_sign_in_result(SignInResult result) {
  // Sent under the lock, so that a sign-in started meanwhile cannot receive the older result.
  const auto slot = sign_in_slot.lock();
  if (!*slot) return;
  (*slot)->set_value(std::move(result));
  // A promise takes one value only; with the slot empty, a second delivery is dropped.
  slot->reset();
}

}  // namespace mirn
