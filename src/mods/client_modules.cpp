/*
 * Keeps the client mod's module switches and favourites in step across the profiles that take the
 * mod. A change goes straight into the module file of an idle profile; for any other it waits in
 * the pending file, keyed by profile id, until the launch applies it. Listing shows the module
 * file of the most recently played profile that has one, with its waiting changes laid on top.
 * Listing, setting and applying each hold one lock for their whole run. It is taken before the
 * settings lock, so code that holds the settings must not call them.
 */
#include "mods/client_modules.h"

#include <algorithm>
#include <mutex>

#include "base/lists.h"
#include "base/text.h"
#include "config/client_mod.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "game/registry.h"

namespace mirn {
namespace {

/// The module and pending files are read, changed and written as a whole; this keeps those cycles apart.
std::mutex& module_files_lock() {
  static std::mutex lock;
  return lock;
}

bool is_module_id(std::string_view id) {
  return !id.empty() &&
         std::ranges::all_of(id, [](char c) { return (c >= 'A' && c <= 'Z') || is_ascii_digit(c) || c == '_'; });
}

// A locked profile passes whatever its loader or version. For the rest, an empty loader counts as
// fabric and an empty game version as supported, so a profile with both fields blank is included
// unless it is vanilla.
bool takes_client_mod(const Profile& profile) {
  if (profile.locked) return true;
  return (profile.loader == "fabric" || profile.loader.empty()) && !profile.vanilla &&
         (profile.mc_version.empty() || has_item(kClientModVersions, profile.mc_version));
}

/// Like `read_json_object`, but a file that exists and cannot be read is an error: it must not be replaced.
Result<Json> read_for_change(const Path& path) {
  auto bytes = read_file(path);
  if (!bytes) {
    // Only a missing file may start from an empty object. Any other read error goes back to the
    // caller, which stops before its write.
    if (failed_with(bytes, Cause::kNotFound)) return Json::object();
    return Failure(std::move(bytes.error()));
  }
  return parse_json(*bytes).value_or(Json::object());
}

void apply_changes(Json& value, const Json& changes) {
  for (const auto& change : as_list(changes)) {
    apply_module_change(value, text_at(change, "kind"), text_at(change, "id"), flag_at(change, "on"));
  }
}

/// Removes every change of this kind and module from a pending list.
void drop_changes(Json& changes, std::string_view kind, std::string_view module_id) {
  if (!changes.is_array()) return;
  auto& list = changes.get_ref<Json::array_t&>();
  std::erase_if(list, [&](const Json& change) {
    // The type tests come before the comparisons, so an entry without a text kind and a text id
    // never matches and stays in the list.
    return change.is_object() && member(change, "kind").is_string() && text_at(change, "kind") == kind &&
           member(change, "id").is_string() && text_at(change, "id") == module_id;
  });
}

Json result_object(const Json& state, std::size_t packs, bool running) {
  const bool object = state.is_object();
  return {{"enabled", object && state.contains("enabled") ? state["enabled"] : Json::object()},
          {"favorites", object && state.contains("favorites") ? state["favorites"] : Json::array()},
          {"packs", packs},
          {"running", running}};
}

bool any_running(const std::vector<std::string>& ids) {
  return std::ranges::any_of(ids, [](const std::string& id) { return !game_state_is(id, "idle"); });
}

// Expects the caller to hold the module files lock. set_client_module needs the list while it has
// that lock, and one thread must not lock a std::mutex twice.
Json list_unlocked() {
  const auto ids = client_mod_profiles();
  const auto pending = read_json_object(pending_modules_path());
  auto state = Json::object();
  for (const auto& id : ids) {
    const auto path = client_modules_path(id);
    // Profiles without a module file are passed over. The first that has one supplies the whole
    // state, and the loop ends there.
    if (!path_exists(path)) continue;
    state = read_json_object(path);
    if (pending.is_object() && pending.contains(id) && pending[id].is_array()) apply_changes(state, pending[id]);
    break;
  }
  return result_object(state, ids.size(), any_running(ids));
}

}  // namespace

std::vector<std::string> client_mod_profiles() {
  std::vector<std::pair<std::int64_t, std::string>> found;
  {
    const auto settings = lock_settings();
    for (const auto& profile : settings->profiles) {
      if (takes_client_mod(profile)) found.emplace_back(profile.last_played, profile.id);
    }
  }
  // Profiles played at the same time keep their order from the settings.
  std::ranges::stable_sort(found, [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> ids;
  ids.reserve(found.size());
  for (auto& [played, id] : found) ids.push_back(std::move(id));
  return ids;
}

Path client_modules_path(std::string_view profile_id) {
  return instance_dir(profile_id) / "config" / "quarlixclient-modules.json";
}

Path pending_modules_path() { return data_dir() / "client-modules-pending.json"; }

Json read_json_object(const Path& path) {
  const auto bytes = read_file(path);
  if (!bytes) return Json::object();
  return parse_json(*bytes).value_or(Json::object());
}

void apply_module_change(Json& value, std::string_view kind, std::string_view module_id, bool on) {
  if (!value.is_object()) value = Json::object();
  if (kind == "favorite") {
    auto list = value.contains("favorites") && value["favorites"].is_array() ? value["favorites"] : Json::array();
    auto& items = list.get_ref<Json::array_t&>();
    // The id is removed before it is added, so it stands in the list at most once, and a repeated
    // star moves it to the end. Items that are not text are kept.
    std::erase_if(
        items, [&](const Json& item) { return item.is_string() && item.get_ref<const std::string&>() == module_id; });
    if (on) items.emplace_back(module_id);
    value["favorites"] = std::move(list);
    return;
  }
  auto& enabled = value["enabled"];
  if (!enabled.is_object()) enabled = Json::object();
  enabled[std::string(module_id)] = on;
}

Result<void> write_json_launcher_tmp(const Path& path, const Json& value) {
  return replace_file(path, to_pretty_json_text(value), {".launcher-tmp", Durability::kSynced});
}

Json list_client_modules() {
  const std::scoped_lock lock(module_files_lock());
  return list_unlocked();
}

Result<Json> set_client_module(std::string_view kind, std::string_view module_id, bool on) {
  if (!is_module_id(module_id)) return fail("Unknown module");
  const std::scoped_lock lock(module_files_lock());
  auto pending = read_json_object(pending_modules_path());
  if (!pending.is_object()) pending = Json::object();
  int count = 0;
  for (const auto& id : client_mod_profiles()) {
    if (game_state_is(id, "idle")) {
      // A profile whose instance folder does not exist gets neither a file nor a waiting change.
      if (!is_directory(instance_dir(id))) continue;
      const auto path = client_modules_path(id);
      auto file = TRY(read_for_change(path));
      apply_module_change(file, kind, module_id, on);
      TRY(write_json_launcher_tmp(path, file));
      // This direct change is newer than any that waits, so a waiting one must not undo it at the next launch.
      if (pending.contains(id)) drop_changes(pending[id], kind, module_id);
      ++count;
      continue;
    }
    if (!pending.contains(id)) pending[id] = Json::array();
    auto& changes = pending[id];
    if (!changes.is_array()) continue;
    // Takes out the waiting change for the same kind and module, so on, off, on leaves just the
    // final on in the list.
    drop_changes(changes, kind, module_id);
    changes.push_back({{"kind", kind}, {"id", module_id}, {"on", on}});
  }
  TRY(write_json_launcher_tmp(pending_modules_path(), pending));
  log_line("client module {} {} = {} ({} packs)", kind, module_id, on, count);
  return list_unlocked();
}

Result<void> apply_pending_client_modules(std::string_view profile_id) {
  const std::scoped_lock lock(module_files_lock());
  auto pending = read_json_object(pending_modules_path());
  const std::string id(profile_id);
  if (!pending.is_object() || !pending.contains(id)) return {};
  const auto path = client_modules_path(profile_id);
  auto file = TRY(read_for_change(path));
  apply_changes(file, pending[id]);
  // The waiting changes are forgotten only once they stand in the module file.
  TRY(write_json_launcher_tmp(path, file));
  // The last entry takes the place of the removed one.
  const auto& members = pending.get_ref<const Json::object_t&>();
  // A reference into pending, so it may be used only until pending is replaced below. With the
  // members a, b, c and the id a, the loop builds c, b; with the id c it builds a, b.
  const auto& last = members.back();
  auto rest = Json::object();
  for (const auto& [key, value] : members) {
    if (key == id) {
      if (last.first != id) rest[last.first] = last.second;
    } else if (key != last.first) {
      rest[key] = value;
    }
  }
  pending = std::move(rest);
  // If this write fails, the changes wait on and are applied again at the next launch. They set a
  // state instead of toggling it, so a second pass leaves the same modules on and starred.
  return write_json_launcher_tmp(pending_modules_path(), pending);
}

}  // namespace mirn
