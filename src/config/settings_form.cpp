/*
 * Applies a JSON object of settings to the shared `Config`, one key at a time. Small readers give
 * a member only when it has the expected JSON type, so a wrong type counts the same as an absent
 * key and the field keeps its value. The settings lock is held from the first change through the
 * save. Profile ids are copied out under it, so that the shop files can be written once it is
 * released.
 */
#include "config/settings_form.h"

#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "config/brand_and_shop_files.h"
#include "config/settings_store.h"
#include "core/paths.h"
#include "platform/clock.h"

namespace mirn {
namespace {

// Points at the string inside `form` instead of copying it, so the result must not outlive `form`.
const std::string* text_member(const Json& form, std::string_view key) {
  const auto& value = member(form, key);
  return value.is_string() ? &value.get_ref<const std::string&>() : nullptr;
}

// Keeps three answers apart: true, false, and nullopt for a key that is absent or no JSON boolean,
// such as 1 or "true".
std::optional<bool> flag_member(const Json& form, std::string_view key) {
  const auto& value = member(form, key);
  return value.is_boolean() ? std::optional(value.get<bool>()) : std::nullopt;
}

// The match is exact: "Direct" or " direct" leaves `field` as it was.
void take_one_of(const Json& form, std::string_view key, std::initializer_list<std::string_view> allowed,
                 std::string& field) {
  const auto* text = text_member(form, key);
  if (text && std::ranges::find(allowed, *text) != allowed.end()) field = *text;
}

// An empty or blank text is taken too, which is how a field gets cleared.
void take_trimmed(const Json& form, std::string_view key, std::string& field) {
  if (const auto* text = text_member(form, key)) field = trim(*text);
}

// A path pasted from Explorer's "Copy as path" comes in quotes.
std::string without_quotes(std::string_view text) {
  // Trimming comes first because a blank outside the quotes would hide them from the loops below.
  // Blanks inside the quotes stay.
  text = trim(text);
  while (text.starts_with('"')) text.remove_prefix(1);
  while (text.ends_with('"')) text.remove_suffix(1);
  return std::string(text);
}

// Only a JSON integer: 2048.0 and 2e3 are floats and refused.
void take_memory(const Json& form, std::int64_t& field) {
  const auto& value = member(form, "memoryMb");
  if (!value.is_number_integer()) return;
  if (value.is_number_unsigned()) {
    const auto size = value.get<std::uint64_t>();
    // Compared as unsigned, so a number too large for int64 is refused by its real value. The cast
    // then sees at most 65536.
    if (size >= 1024 && size <= 65536) field = static_cast<std::int64_t>(size);
    return;
  }
  // The JSON parser stores non-negative integers as unsigned, so a parsed number that gets here is
  // negative and fails the range.
  const auto size = value.get<std::int64_t>();
  if (size >= 1024 && size <= 65536) field = size;
}

void apply_form(const Json& form, std::optional<bool> shop, Config& config) {
  take_one_of(form, "launchMode", {"direct", "official"}, config.launch_mode);
  take_memory(form, config.memory_mb);
  take_trimmed(form, "javaPath", config.java_path);
  take_trimmed(form, "jvmArgs", config.jvm_args);
  if (const auto on = flag_member(form, "closeOnLaunch")) config.close_on_launch = *on;
  if (const auto* path = text_member(form, "modJarPath")) config.mod_jar_path = without_quotes(*path);
  take_trimmed(form, "modUpdateUrl", config.mod_update_url);
  take_trimmed(form, "newsUrl", config.news_url);
  take_one_of(form, "windowFrame", {"custom", "system"}, config.window_frame);
  if (const auto* url = text_member(form, "backendUrl")) {
    const auto address = trim(*url);
    if (address.empty() || address.starts_with("https://")) config.backend_url = address;
  }
  // The form says "on" where the record says "no", hence the negation. The time is stamped only on
  // a real change: with `no_discord` false, a sent true compares false with false and does
  // nothing.
  if (const auto on = flag_member(form, "discord"); on && config.no_discord != !*on) {
    config.no_discord = !*on;
    config.discord_changed = unix_time_ms();
  }
  if (const auto on = flag_member(form, "consoleWindow")) config.no_console_window = !*on;
  if (const auto on = flag_member(form, "minimizePlay")) config.no_minimize_play = !*on;
  // The old theme can only be left, never chosen again.
  if (flag_member(form, "legacyElectronTheme")) config.legacy_electron_theme = false;
  if (shop) config.shop_coin_advancements = *shop;
  take_one_of(form, "updateChannel", {"beta", "release"}, config.update_channel);
  take_one_of(form, "edition", {"java", "bedrock"}, config.edition);
}

}  // namespace

Result<void> apply_settings(const Json& settings) {
  // Read before the lock because it is needed twice: for the record, and for the files after the
  // lock has gone.
  const auto shop = flag_member(settings, "shopCoinAdvancements");
  std::vector<std::string> profile_ids;
  {
    auto config = lock_settings();
    if (settings.is_object()) apply_form(settings, shop, *config);
    for (const auto& profile : config->profiles) profile_ids.push_back(profile.id);
    // A failed save returns here, before any shop file is touched.
    TRY(save_config(*config));
  }
  if (!shop) return {};
  // After the lock: the instance folders are the client mod's, and a slow disk must not hold up other requests.
  for (const auto& id : profile_ids) TRY(write_shop_settings(instance_dir(id), *shop));
  return {};
}

}  // namespace mirn
