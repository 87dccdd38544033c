#include "mods/profile_mods.h"

#include <algorithm>

#include "base/lists.h"
#include "base/text.h"
#include "catalogue/loader_catalogue.h"
#include "config/builtin.h"
#include "config/client_mod.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/paths.h"
#include "game/registry.h"
#include "mods/mod_files.h"
#include "mods/mod_sync.h"
#include "mods/modrinth.h"
#include "net/download.h"

namespace mirn {
namespace {

constexpr std::string_view kGameRuns = "stop Minecraft first - Windows locks the mod files while the game runs";

Path mods_folder(std::string_view profile_id) { return instance_dir(profile_id) / "mods"; }

/// The text after the last '/' or '\', as a name that stays inside the folder.
Result<FileName> last_component(std::string_view text) {
  const auto slash = text.find_last_of("/\\");
  return FileName::check(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

std::map<std::string, std::string> reverse(const ManagedMods& managed) {
  std::map<std::string, std::string> by_name;
  for (const auto& [slug, name] : managed) by_name.emplace(name, slug);
  return by_name;
}

std::string slug_of(const std::map<std::string, std::string>& by_name, const std::string& file) {
  const auto found = by_name.find(file);
  return found == by_name.end() ? std::string() : found->second;
}

/// Changes the profile in the settings and saves, holding the lock; gives the changed copy.
template <class Change>
Result<Profile> change_profile(std::string_view profile_id, Change change) {
  auto settings = lock_settings();
  auto* profile = find_profile(*settings, profile_id);
  if (!profile) return fail("unknown profile");
  change(*profile);
  auto copy = *profile;
  TRY(save_config(*settings));
  return copy;
}

/// Adds `slug` at the end unless it is there already, where it keeps its place.
void add_once(std::vector<std::string>& list, const std::string& slug) {
  if (!has_item(list, slug)) list.push_back(slug);
}

/// A recommended mod goes into its own list, so that switching it off later also keeps it off. A mod that was
/// switched off comes back on, or the sync would install nothing.
void want_mod(Profile& profile, const std::string& slug) {
  add_once(is_recommended_mod(slug) ? profile.optional : profile.extra_mods, slug);
  profile.disabled_mods = list_with_item(profile.disabled_mods, slug, false);
}

/// Puts `slug` back where it stood in `before`: after the nearest of its former predecessors that is still there.
void put_back(std::vector<std::string>& list, const std::vector<std::string>& before, const std::string& slug) {
  auto place = list.begin();
  const auto was = std::ranges::find(before, slug);
  for (auto earlier = was; earlier != before.begin();) {
    --earlier;
    if (const auto found = std::ranges::find(list, *earlier); found != list.end()) {
      place = found + 1;
      break;
    }
  }
  list.insert(place, slug);
}

/// Takes back the request's change of `slug` in one list, unless another request changed it since.
void take_back_membership(std::vector<std::string>& list, const std::vector<std::string>& before,
                          const std::vector<std::string>& after, const std::string& slug) {
  const bool was = has_item(before, slug);
  const bool made = has_item(after, slug);
  if (was == made || has_item(list, slug) != made) return;
  if (was) {
    put_back(list, before, slug);
  } else {
    std::erase(list, slug);
  }
}

std::optional<std::string> pin_of(const Profile& profile, const std::string& slug) {
  const auto pin = profile.pinned_mods.find(slug);
  return pin == profile.pinned_mods.end() ? std::nullopt : std::optional(pin->second);
}

/// Gives `slug` back what `before` had where the request made it `after` and it still is; what other requests did
/// since, to this slug or others, stays.
void take_back(Profile& profile, const Profile& before, const Profile& after, const std::string& slug) {
  take_back_membership(profile.optional, before.optional, after.optional, slug);
  take_back_membership(profile.extra_mods, before.extra_mods, after.extra_mods, slug);
  take_back_membership(profile.disabled_mods, before.disabled_mods, after.disabled_mods, slug);
  const auto was = pin_of(before, slug);
  const auto made = pin_of(after, slug);
  if (was == made || pin_of(profile, slug) != made) return;
  if (was) {
    profile.pinned_mods[slug] = *was;
  } else {
    profile.pinned_mods.erase(slug);
  }
}

Result<void> need_idle_game(std::string_view profile_id) {
  if (!game_state_is(std::string(profile_id), "idle")) return fail("{}", kGameRuns);
  return {};
}

enum class GameRule { kAny, kIdle };

/// Changes the profile for `slug` and syncs it, all in one turn, so the sync sees this change and every earlier one.
/// When the sync could not install that very slug, the change is taken back, or every later start of the profile
/// would fail on it; the reply stays the sync's error.
template <class Change>
Result<void> install_and_sync(std::string_view profile_id, const std::string& slug, GameRule rule, Change change) {
  const ModTurn turn(profile_id);
  // Asked inside the turn: a launch that begins now waits at its own sync.
  if (rule == GameRule::kIdle) TRY(need_idle_game(profile_id));
  Profile before;
  Profile after;
  TRY(change_profile(profile_id, [&](Profile& profile) {
    before = profile;
    change(profile);
    after = profile;
  }));
  std::vector<std::string> failed;
  auto synced = sync_profile_mods(turn, profile_id, 0, {}, {}, &failed);
  if (!synced && has_item(failed, slug)) {
    std::ignore = change_profile(profile_id, [&](Profile& profile) { take_back(profile, before, after, slug); });
  }
  return synced;
}

std::string display_name(const ModMetadata& metadata, std::string_view file) {
  if (!metadata.name.empty()) return metadata.name;
  if (!metadata.id.empty()) return metadata.id;
  std::string_view name = file;
  while (name.ends_with(".disabled")) name.remove_suffix(9);
  while (name.ends_with(".jar")) name.remove_suffix(4);
  return std::string(name);
}

Result<void> install_pack_file(const Profile& profile, const std::string& slug, const std::string& kind) {
  const auto folder = instance_dir(profile.id) / (kind == "shader" ? FixedName("shaderpacks") : "resourcepacks");
  const auto version = TRY(resolve_mod_version(slug, kind, profile.mc_version));
  const auto* file = primary_file(version);
  const auto slash = file ? file->filename.find_last_of("/\\") : std::string::npos;
  const auto bare = !file                        ? std::string()
                    : slash == std::string::npos ? file->filename
                                                 : file->filename.substr(slash + 1);
  if (bare.empty()) return fail("the file has no name");
  const auto name = TRY(FileName::check(bare));
  const auto target = folder / name;
  const auto sha1 = file->hashes.contains("sha1") ? file->hashes.at("sha1") : std::string();
  if (!(path_exists(target) && !sha1.empty() && file_is_verified(target, sha1, 0))) {
    TRY(download_file(file->url, target, sha1));
  }
  // Installs of other packs into the same folder change the same record: each reads and writes it in its turn.
  const PathLock turn(folder / ".mirn-projects.json");
  auto files = read_project_files(folder);
  if (const auto old = files.find(slug); old != files.end() && old->second != name.text()) {
    if (const auto old_file = folder.child(old->second)) std::ignore = remove_file_if_present(*old_file);
  }
  files[slug] = name.text();
  write_project_files(folder, files);
  return {};
}

}  // namespace

Json list_installed_mods(std::string_view profile_id) {
  const auto folder = mods_folder(profile_id);
  const auto by_name = reverse(read_managed_mods(folder));
  Json rows = Json::array();
  for (const auto& entry : entries_of(folder)) {
    if (entry.is_directory() || !to_lower_ascii(entry.name).ends_with(".jar")) continue;
    const auto slug = slug_of(by_name, entry.name);
    rows.push_back({{"file", entry.name},
                    {"slug", slug},
                    {"managed", !slug.empty()},
                    {"size", entry.size},
                    {"modified", std::max<std::int64_t>(0, entry.modified_ms())}});
  }
  return rows.empty() ? Json() : rows;
}

Result<Json> list_pack_mods(std::string_view profile_id) {
  const auto profile = TRY(find_profile(profile_id));
  const auto folder = mods_folder(profile_id);
  const auto by_name = reverse(read_managed_mods(folder));
  std::set<std::string> seen;
  Json::array_t rows;
  for (const auto& entry : entries_of(folder)) {
    if (entry.is_directory() || !is_jar_name(entry.name)) continue;
    const auto metadata = read_mod_metadata(entry.path);
    const auto slug = slug_of(by_name, entry.name);
    if (!slug.empty()) seen.insert(slug);
    rows.push_back({{"file", entry.name},
                    {"slug", slug},
                    {"id", metadata.id},
                    {"name", display_name(metadata, entry.name)},
                    {"version", metadata.version},
                    {"description", metadata.description},
                    {"enabled", is_enabled_jar_name(entry.name)},
                    {"locked", !slug.empty() && is_required_mod(slug)},
                    {"managed", !slug.empty()},
                    {"pending", false},
                    {"icon", !metadata.icon.empty()},
                    {"size", entry.size}});
  }
  for (const auto& slug : profile.optional) pending_mod_row(seen, slug, true, rows);
  for (const auto& slug : profile.extra_mods) pending_mod_row(seen, slug, !has_item(profile.disabled_mods, slug), rows);
  if (!profile.imported) {
    for (const auto& mod : kRecommendedMods) {
      if (!has_item(profile.optional, mod.slug)) pending_mod_row(seen, std::string(mod.slug), false, rows);
    }
  }
  std::ranges::stable_sort(rows, [](const Json& a, const Json& b) {
    const bool locked_a = flag_at(a, "locked");
    const bool locked_b = flag_at(b, "locked");
    if (locked_a != locked_b) return locked_a;
    return to_lower(text_at(a, "name")) < to_lower(text_at(b, "name"));
  });
  return rows.empty() ? Json() : Json(std::move(rows));
}

Result<Json> list_installed_projects(std::string_view profile_id) {
  const auto profile = TRY(find_profile(profile_id));
  const auto instance = instance_dir(profile_id);
  const auto folder = instance / "mods";
  std::set<std::string> mods;
  for (const auto& [slug, name] : read_managed_mods(folder)) {
    const auto jar = folder.child(name);
    const auto off = folder.child(name + ".disabled");
    if ((jar && path_exists(*jar)) || (off && path_exists(*off))) mods.insert(slug);
  }
  for (const auto& slug : profile.extra_mods) mods.insert(to_lower(slug));
  for (const auto& slug : profile.optional) mods.insert(to_lower(slug));
  for (const auto& entry : entries_of(folder)) {
    if (entry.is_directory() || !is_jar_name(entry.name)) continue;
    if (auto id = to_lower(read_mod_metadata(entry.path).id); !id.empty()) mods.insert(std::move(id));
  }
  return Json{{"mod", mods},
              {"resourcepack", read_folder_projects(instance, "resourcepacks")},
              {"shader", read_folder_projects(instance, "shaderpacks")}};
}

Result<void> install_project(std::string_view profile_id, std::string_view given_slug, std::string_view kind) {
  const auto profile = TRY(find_profile(profile_id));
  const auto slug = to_lower(trim(given_slug));
  if (slug.empty()) return fail("missing project");
  if (kind.empty() || kind == "mod") {
    if (normalize_loader(profile.loader) == "vanilla") {
      return fail(
          "this pack is plain Minecraft without a mod loader - create a Fabric, Quilt, Forge or NeoForge pack for "
          "mods");
    }
    return install_and_sync(profile_id, slug, GameRule::kAny, [&](Profile& changed) { want_mod(changed, slug); });
  }
  if (kind == "resourcepack" || kind == "shader") return install_pack_file(profile, slug, std::string(kind));
  return fail("unknown project type");
}

Result<Json> install_project_version(std::string_view profile_id, std::string_view given_slug,
                                     std::string_view version_id) {
  const auto profile = TRY(find_profile(profile_id));
  if (normalize_loader(profile.loader) == "vanilla") return fail("this profile has no mod loader");
  // Asked again inside the turn; this one spares the lookup.
  TRY(need_idle_game(profile_id));
  const auto version = TRY(fetch_mr_version(version_id));
  const auto loaders = modrinth_loaders_for(profile.loader);
  const bool fits = has_item(version.game_versions, profile.mc_version) &&
                    std::ranges::any_of(version.loaders, [&](const auto& loader) { return has_item(loaders, loader); });
  if (!fits) {
    return fail("this mod version is not compatible with Minecraft {} and {}", profile.mc_version, profile.loader);
  }
  const auto slug = to_lower(trim(given_slug));
  TRY(install_and_sync(profile_id, slug, GameRule::kIdle, [&](Profile& target) {
    want_mod(target, slug);
    target.pinned_mods[slug] = version_id;
  }));
  return list_pack_mods(profile_id);
}

Result<Json> update_mod(std::string_view profile_id, std::string_view given_slug) {
  const auto slug = to_lower(trim(given_slug));
  const auto profile = TRY(find_profile(profile_id));
  // A fresh answer, which the sync then finds in the cache: the player asks because a release is out. The sync keeps
  // the old jar when the lookup fails, which must not pass for an update.
  TRY(refresh_mod_version(slug, mod_kind_text(profile.loader), profile.mc_version));
  // A failed update gives the pin back, as the old jar is still the one in the folder.
  TRY(install_and_sync(profile_id, slug, GameRule::kAny, [&](Profile& target) { target.pinned_mods.erase(slug); }));
  return list_pack_mods(profile_id);
}

Result<Json> remove_mod(std::string_view profile_id, std::string_view file) {
  TRY(find_profile(profile_id));
  const auto name = TRY(last_component(file));
  // A sync that still wants the mod would bring it back or write its older record over this change.
  const ModTurn turn(profile_id);
  TRY(need_idle_game(profile_id));
  const auto folder = mods_folder(profile_id);
  auto managed = read_managed_mods(folder);
  const auto entry = std::ranges::find_if(managed, [&](const auto& item) { return item.second == name.text(); });
  if (entry != managed.end()) {
    const auto slug = entry->first;
    if (has_item(kRequiredMods, slug)) return fail("the Quarlix client needs this mod");
    if (slug == kClientModKey) return fail("this is the Quarlix client itself");
    TRY(change_profile(profile_id, [&](Profile& target) {
      target.optional = list_with_item(target.optional, slug, false);
      target.extra_mods = list_with_item(target.extra_mods, slug, false);
      target.disabled_mods = list_with_item(target.disabled_mods, slug, false);
      target.pinned_mods.erase(slug);
    }));
    managed.erase(slug);
    write_managed_mods(folder, managed);
  }
  if (const auto removed = remove_file_if_present(folder / name); !removed) {
    return fail("could not delete {} - is Minecraft still open? ({})", name.text(), removed.error().text);
  }
  return list_installed_mods(profile_id);
}

Result<Json> set_mod_enabled(std::string_view profile_id, std::string_view file, std::string_view given_slug, bool on) {
  const ModTurn turn(profile_id);
  const auto profile = TRY(find_profile(profile_id));
  TRY(need_idle_game(profile_id));
  const auto folder = mods_folder(profile_id);
  std::string slug(given_slug);
  if (slug.empty()) {
    if (file.empty()) return fail("unknown mod");
    for (const auto& [key, name] : read_managed_mods(folder)) {
      if (name == file) {
        slug = key;
        break;
      }
    }
  }
  const auto delete_when_off = [&]() -> Result<Json> {
    if (!on && !file.empty()) {
      if (const auto name = last_component(file)) std::ignore = remove_file_if_present(folder / *name);
    }
    return list_pack_mods(profile_id);
  };
  if (!slug.empty()) {
    if (is_required_mod(slug)) return fail("the Quarlix client needs this mod");
    if (is_recommended_mod(slug)) {
      TRY(change_profile(profile_id,
                         [&](Profile& target) { target.optional = list_with_item(target.optional, slug, on); }));
      return delete_when_off();
    }
    if (has_item(profile.extra_mods, slug)) {
      TRY(change_profile(profile_id, [&](Profile& target) {
        target.disabled_mods = list_with_item(target.disabled_mods, slug, !on);
      }));
      return delete_when_off();
    }
  }
  if (file.empty()) return fail("unknown mod");
  const auto name = TRY(last_component(file));
  const auto lower = to_lower_ascii(name.text());
  std::optional<std::string> renamed;
  if (on && lower.ends_with(".jar.disabled")) renamed = name.text().substr(0, name.text().size() - 9);
  if (!on && lower.ends_with(".jar")) renamed = name.text() + ".disabled";
  if (renamed) {
    const auto target = folder.child(*renamed);
    if (!target || !platform::rename_to_new(folder / name, *target))
      return fail("could not rename {} - is Minecraft still open?", name.text());
  }
  return list_pack_mods(profile_id);
}

}  // namespace mirn
