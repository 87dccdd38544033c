#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <variant>

#include "base/json.h"

// The only road from a worker to the UI thread and to the page. Any thread may send; nothing waits or fails.

namespace mirn {

struct RunScript {
  std::string script;
};

struct WindowCommand {
  std::string name;
  std::int64_t number = 0;
};

struct OpenSignInWindow {
  std::string url;
};

/// The address that the sign-in page was sent on to, or why there is none.
struct SignInResult {
  Result<std::string> redirect;
};

struct RunJob {
  std::function<void()> job;
};

struct SetZoom {
  double factor = 1;
};

struct Quit {};

using UiEvent = std::variant<RunScript, WindowCommand, OpenSignInWindow, SignInResult, RunJob, SetZoom, Quit>;
using UiSender = std::function<void(UiEvent)>;

/// The first sender stays for the life of the process.
void install_ui_sender(UiSender sender);

/// Dropped while no sender is installed.
void send_ui_command(UiEvent event);

/// Calls the page's `window.__launcherEvent` with {type, data}.
void emit_page_event(std::string_view type, const Json& data);

/// `kind` is "ok", "error" or empty.
void show_toast(std::string_view kind, std::string_view text);

/// Writes the line to the log file and to the page's activity log.
void log_and_show(std::string_view text);

/// For the sign-in request that is about to wait: the slot now holds its sender. A sign-in still waiting in the slot
/// hears "Microsoft sign-in was cancelled".
std::future<SignInResult> expect_sign_in_result();

/// Hands the result to the waiting sign-in, which then leaves the slot. Dropped when none waits.
void deliver_sign_in_result(SignInResult result);

}  // namespace mirn
