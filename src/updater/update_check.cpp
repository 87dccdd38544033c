#include "updater/update_check.h"

#include <limits>

#include "base/text.h"
#include "community/backend.h"
#include "config/extra.h"
#include "config/settings_store.h"
#include "core/cancel.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/version.h"
#include "net/http.h"
#include "platform/clock.h"
#include "updater/executable.h"
#include "updater/update_download.h"
#include "updater/update_state.h"

namespace mirn {
namespace {

constexpr std::uint64_t kThrottleMs = 899'999;

Path check_record_path() { return data_dir() / "launcher-check.json"; }

struct CheckSettings {
  std::string channel;
  std::string skip;
};

CheckSettings copy_check_settings() {
  const auto settings = lock_settings();
  const auto& skip = extra_setting(*settings, "updateSkip");
  return {settings->update_channel, skip.is_string() ? skip.get<std::string>() : std::string()};
}

void write_check_record(std::string_view channel, std::int64_t now_ms) {
  const Json record = {
      {"version", launcher_version()}, {"channel", channel}, {"backend", builtin_community_url()}, {"checked", now_ms}};
  std::ignore = write_file_atomic(check_record_path(), record, {.temporary_suffix = ".tmp"});
}

Result<LauncherRelease> fetch_release(std::string_view base, std::string_view channel) {
  const auto url = fmt::format("{}/launcher/latest?channel={}", base, channel);
  TRY(check_cancelled());
  const auto answer = TRY(api_agent().send({.url = url}));
  if (answer.status != 200) return fail("{}: HTTP {}", url, answer.status);
  if (!is_valid_utf8(answer.body)) return fail("stream did not contain valid UTF-8");
  TRY(check_cancelled());
  return read_launcher_release(TRY(parse_json(answer.body)));
}

Result<void> check_for_update(bool forced) {
  const auto [channel, skip] = copy_check_settings();
  const auto now = unix_time_ms();
  if (!forced) {
    const auto record = read_json_file(check_record_path());
    if (record && check_is_throttled(*record, channel, builtin_community_url(), now)) {
      emit_update_event({{"state", "latest"}});
      return {};
    }
  }
  const auto base = builtin_community_url();
  // A deployment without a backend has no update service: nothing is sent anywhere.
  if (base.empty()) {
    emit_update_event({{"state", "error"}, {"error", "no update service is configured"}});
    return fail("no update service is configured");
  }
  emit_update_event({{"state", "checking"}});
  auto release = fetch_release(base, channel);
  if (!release) {
    emit_update_event({{"state", "error"}, {"error", "update server not reachable"}});
    return Failure(release.error());
  }
  const bool skipped = !forced && !skip.empty() && skip == release->version;
  if (release->version.empty() || !compare_versions(release->version, launcher_version()) || skipped) {
    write_check_record(channel, now);
    emit_update_event({{"state", "latest"}});
    return {};
  }
  const auto exe = exe_dir_writable();
  if (!exe) {
    emit_update_event({{"state", "dev"}, {"version", release->version}, {"notes", release->notes}});
    return {};
  }
  if (!release->url.starts_with("https://") || release->sha256.size() != 64) {
    emit_update_event({{"state", "error"}, {"error", "bad update info"}});
    return fail("bad update info");
  }
  return download_and_stage(*exe, *release, forced);
}

}  // namespace

Result<LauncherRelease> read_launcher_release(const Json& value) {
  if (!value.is_object()) return fail("the release is no object");
  LauncherRelease release;
  const auto text = [&](std::string_view key, std::string& target) -> Result<void> {
    const auto& item = member(value, key);
    if (item.is_null() && !value.contains(key)) return {};
    if (!item.is_string()) return fail("{} is no string", key);
    target = item.get<std::string>();
    return {};
  };
  TRY(text("version", release.version));
  TRY(text("url", release.url));
  TRY(text("sha256", release.sha256));
  TRY(text("notes", release.notes));
  if (value.contains("channel") && !member(value, "channel").is_string()) return fail("channel is no string");
  if (value.contains("size")) {
    const auto& size = member(value, "size");
    if (!size.is_number_unsigned() && !(size.is_number_integer() && size.get<std::int64_t>() >= 0)) {
      return fail("size is no unsigned number");
    }
    release.size = size.get<std::uint64_t>();
  }
  return release;
}

bool check_is_throttled(const Json& record, std::string_view channel, std::string_view backend, std::int64_t now_ms) {
  if (!record.is_object()) return false;
  const auto same = [&](std::string_view key, std::string_view expected) {
    const auto& item = member(record, key);
    return item.is_string() && item.get_ref<const std::string&>() == expected;
  };
  if (!same("version", launcher_version()) || !same("channel", channel) || !same("backend", backend)) return false;
  const auto& checked_value = member(record, "checked");
  std::int64_t checked = 0;
  if (checked_value.is_number_integer()) {
    if (checked_value.is_number_unsigned()) {
      const auto unsigned_value = checked_value.get<std::uint64_t>();
      if (unsigned_value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        checked = static_cast<std::int64_t>(unsigned_value);
      }
    } else {
      checked = checked_value.get<std::int64_t>();
    }
  }
  // Unsigned on purpose: a time stamp from the future gives a huge difference and so does not throttle.
  const auto age = static_cast<std::uint64_t>(now_ms) - static_cast<std::uint64_t>(checked);
  return age <= kThrottleMs;
}

Result<void> check_update_once(bool forced) {
  if (!begin_update_check()) return {};
  auto result = check_for_update(forced);
  end_update_check();
  return result;
}

}  // namespace mirn
