#include "app/single_instance.h"

#include <fmt/format.h>

#include <optional>

#include "core/version.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/named_mutex.h"
#include "platform/window.h"

namespace mirn {
namespace {

constexpr std::string_view kAnyLauncher = R"(Local\QuarlixLauncher)";
constexpr int kClosePolls = 40;
constexpr auto kClosePollInterval = 200ms;

// The class tells the launcher from any other window of the same title, such as a folder named like it.
platform::WindowHandle running_launcher_window() {
  for (const auto& window : platform::list_desktop_windows()) {
    if (window.title == "Mirn Client" && window.class_name == platform::kMainWindowClass) return window.handle;
  }
  return 0;
}

bool other_launcher_ended() {
  for (int poll = 0; poll < kClosePolls; ++poll) {
    sleep_for(kClosePollInterval);
    if (!platform::NamedMutex::exists(kAnyLauncher)) return true;
  }
  return false;
}

}  // namespace

bool another_launcher_runs() { return platform::NamedMutex::exists(kAnyLauncher); }

Instance claim_single_instance() {
  static std::optional<platform::NamedMutex> this_version;
  static std::optional<platform::NamedMutex> any_version;

  this_version.emplace(fmt::format(R"(Local\QuarlixLauncher-{})", launcher_version()));
  any_version.emplace(kAnyLauncher);
  if (!any_version->existed()) return Instance::kAlone;

  const auto window = running_launcher_window();
  if (this_version->existed()) {
    if (window) platform::raise_window(window);
    return Instance::kSameVersionRuns;
  }

  any_version.reset();
  if (window) platform::request_window_close(window);
  if (!other_launcher_ended()) return Instance::kOtherVersionStays;
  any_version.emplace(kAnyLauncher);
  return Instance::kOtherVersionClosed;
}

}  // namespace mirn
