/*
 * Answers calls that the console page sends as JSON. `handle_console_ipc` checks where a message
 * came from, parses it and moves the work to a background thread; there `handle_console_request`
 * runs `answer` and sends the outcome back as an "rpc" event carrying the call's id. The process
 * id, crash report and log come from the console window's functions. The only state kept here is
 * the last processor sample, shared between calls behind a lock.
 */
#include "launch/console_requests.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "base/text.h"
#include "config/settings_store.h"
#include "core/deployment.h"
#include "core/files.h"
#include "core/local_ui.h"
#include "core/threads.h"
#include "core/ui_events.h"
#include "launch/console_window.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/processes.h"
#include "platform/shell.h"
#include "platform/subprocess.h"

namespace mirn {
namespace {

// These match as whole hosts only; a subdomain of them is not accepted through this list.
constexpr std::array<std::string_view, 2> kDiscordDomains{"discord.com", "discord.gg"};
constexpr std::array<std::string_view, 5> kWindowActions{"drag", "close", "resize", "minimize", "maximize"};
constexpr auto kFullscreenSettle = 120ms;

struct CpuSample {
  std::int64_t total = 0;  ///< 100 ns units.
  Instant at;
};

// Kept across calls because a load figure needs two readings; locked because requests run on
// background threads.
Guarded<std::optional<CpuSample>>& cpu_sample() {
  static Guarded<std::optional<CpuSample>> sample;
  return sample;
}

// Fractions, other types and unsigned numbers beyond the signed range all give 0.
std::int64_t integer_of(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    return number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? static_cast<std::int64_t>(number)
               : 0;
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return 0;
}

bool is_host_character(char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '.'; }

Result<void> start_tool(FixedName tool, const Path& argument) {
  TRY(platform::spawn({.program = platform::system32_dir(tool), .arguments = {argument.text()}}));
  return {};
}

// Processor load is the time used since the previous call, divided by what all processors could
// have given. Over one second (10,000,000 ticks) on 8 processors the capacity is 80,000,000 ticks,
// so 20,000,000 used ticks give 25 percent.
Json process_stats() {
  // Stays -1 when there is nothing to compare: no game, no usage reading, or the first sample.
  double cpu = -1;
  std::uint64_t memory = 0;
  const auto pid = console_game_pid();
  if (pid != 0) {
    if (const auto usage = platform::process_usage(pid)) {
      const auto total = std::chrono::duration_cast<std::chrono::nanoseconds>(usage->processor_time).count() / 100;
      const auto now = steady_now();
      {
        auto sample = cpu_sample().lock();
        if (*sample) {
          const auto elapsed_ticks = std::max<std::int64_t>(
              0, std::chrono::duration_cast<std::chrono::nanoseconds>(now - (*sample)->at).count() / 100);
          const auto processors = platform::processor_count();
          const double capacity = static_cast<double>(elapsed_ticks) * (processors > 0 ? processors : 1);
          if (elapsed_ticks > 0) {
            // The total can be lower than the stored one when another process is now being
            // measured; the load then reads 0, not negative.
            const auto used = static_cast<double>(std::max<std::int64_t>(0, total - (*sample)->total));
            cpu = std::min(100.0, used / capacity * 100);
          }
        }
        *sample = CpuSample{total, now};
      }
      memory = usage->resident_bytes;
    }
  }
  return {{"cpu", std::isfinite(cpu) ? Json(cpu) : Json()}, {"mem", memory}, {"bridge", "External"}};
}

Result<Json> stop_game(const ConsoleRequest& request) {
  const auto pid = console_game_pid();
  if (pid == 0) return fail("no game");
  // The launcher reads this as the user's stop, not as a crash.
  std::ignore = mark_console_stop(request.instance, pid);
  // The stop is marked before the kill, since the exit may be noticed at once. A failed mark does
  // not prevent the kill, but a failed kill is reported to the page.
  TRY(platform::kill_process_tree(pid));
  return Json();
}

Result<Json> open_logs(const ConsoleRequest& request) {
  const auto folder = request.instance / "logs";
  std::ignore = create_directories(folder);
  TRY(start_tool(FixedName("explorer.exe"), folder));
  return Json();
}

Result<Json> open_crash() {
  const auto report = console_crash_report();
  // No report is not an error; the page gets a successful reply with null data.
  if (report.empty()) return Json();
  TRY(start_tool(FixedName("notepad.exe"), Path(report)));
  return Json();
}

Json console_info(const ConsoleRequest& request) {
  Json theme;
  {
    // The theme is copied inside this block so that the lock is gone before the reply is built.
    auto settings = lock_settings();
    if (settings->theme) theme = *settings->theme;
  }
  return {{"name", request.profile_name}, {"theme", theme}, {"startedAt", console_started_at()}};
}

Result<Json> answer(const ConsoleRequest& request) {
  const auto& method = request.method;
  if (method == "win") {
    // Only listed names reach the window. "fullscreen" is not among them and has its own method
    // below.
    if (std::ranges::find(kWindowActions, request.first_argument) == kWindowActions.end())
      return fail("unknown window action");
    send_ui_command(WindowCommand{request.first_argument, request.number});
    return Json();
  }
  if (method == "close") {
    send_ui_command(Quit{});
    return Json();
  }
  if (method == "fullscreen") {
    send_ui_command(WindowCommand{"fullscreen", 0});
    // Holds the reply back for 120 ms after the command is sent.
    sleep_for(kFullscreenSettle);
    return Json(false);
  }
  if (method == "openUrl") {
    const auto host = https_link_host(request.first_argument);
    // A link that is not https yields no host and is refused like a foreign one.
    if (!host || !is_allowed_link(*host)) return fail("link not allowed");
    // The result is dropped, so a successful reply means that the link was allowed, not that a
    // browser opened.
    std::ignore = platform::open_url_in_browser(request.first_argument);
    return Json();
  }
  if (method == "openLogs") return open_logs(request);
  if (method == "stopGame") return stop_game(request);
  if (method == "procStats") return process_stats();
  if (method == "openCrash") return open_crash();
  if (method == "consoleInfo") return console_info(request);
  if (method == "gameLog") return console_game_log();
  return fail("unknown call");
}

}  // namespace

// Text that is not JSON gives nothing, and the page gets no reply. JSON of the wrong shape still
// gives a request, whose unset method ends as "unknown call".
std::optional<ConsoleRequest> read_console_request(std::string_view body, std::string_view profile_name,
                                                   const Path& instance) {
  const auto value = parse_json(body);
  if (!value) return std::nullopt;
  ConsoleRequest request{.profile_name = std::string(profile_name), .instance = instance};
  if (!value->is_object()) return request;
  const auto& method = member(*value, "method");
  if (method.is_string()) request.method = method.get<std::string>();
  request.id = integer_of(member(*value, "id"));
  const auto& args = member(*value, "args");
  if (args.is_array()) {
    // For {"method":"win","args":["resize",3]} the first argument is "resize" and the number 3.
    // Arguments of other types leave the defaults.
    if (!args.empty() && args[0].is_string()) request.first_argument = args[0].get<std::string>();
    if (args.size() >= 2) request.number = integer_of(args[1]);
  }
  return request;
}

void handle_console_ipc(std::string_view profile_name, const Path& instance, std::uint16_t port,
                        std::string_view source_url, std::string_view body) {
  if (!is_local_ui_url(source_url, port)) return;
  auto request = read_console_request(body, profile_name, instance);
  if (!request) return;
  // The request owns copies of the name and the folder, so the task does not depend on the
  // caller's views after this returns.
  run_in_background([request = std::move(*request)] { handle_console_request(request); });
}

void handle_console_request(const ConsoleRequest& request) {
  // This failure is what the page receives if `answer` ends without returning a result.
  Result<Json> result = fail("internal error");
  run_guarded([&] { result = answer(request); });
  emit_page_event("rpc", console_reply(request.id, result));
}

Json console_reply(std::int64_t id, const Result<Json>& result) {
  if (result) return {{"id", id}, {"ok", true}, {"data", *result}};
  return {{"id", id}, {"ok", false}, {"data", nullptr}, {"error", result.error().text}};
}

std::optional<std::string> https_link_host(std::string_view link) {
  constexpr std::string_view kScheme = "https://";
  if (!link.starts_with(kScheme)) return std::nullopt;
  link.remove_prefix(kScheme.size());
  // The host ends at the first "/", "?" or "#". A port or user name stays part of it, and
  // `is_allowed_link` then refuses the host for its ":" or "@".
  return std::string(link.substr(0, link.find_first_of("/?#")));
}

bool is_allowed_link(std::string_view host, std::string_view community_domain) {
  if (host.empty() || !std::ranges::all_of(host, is_host_character)) return false;
  const auto lowered = to_lower_ascii(host);
  if (std::ranges::find(kDiscordDomains, lowered) != kDiscordDomains.end()) return true;
  // Every text ends with an empty domain, so without this check a host with a trailing dot would
  // pass the test below.
  if (community_domain.empty()) return false;
  const auto domain = to_lower_ascii(community_domain);
  // The character before the suffix must be a dot. With the domain "a.b", "x.a.b" has one at index
  // 1 and passes, while "xa.b" has an "x" at index 0 and fails.
  return lowered == domain || (lowered.ends_with(domain) && lowered.size() > domain.size() &&
                               lowered[lowered.size() - domain.size() - 1] == '.');
}

bool is_allowed_link(std::string_view host) { return is_allowed_link(host, deployment_text("communityDomain")); }

}  // namespace mirn
