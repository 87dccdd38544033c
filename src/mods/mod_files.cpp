/*
 * Reads and writes small JSON records that map a slug to a file name, and reads what a mod jar
 * says about itself. Both kinds of record go through parse_name_map and write_name_map, so the
 * same filter on names applies to both. Metadata requests go from read_mod_metadata to a cache
 * shared by the whole process, and on a miss through metadata_of and read_jar_entry into the
 * archive. The rest are small lookups on slugs, jar names, lists and the saved profiles.
 */
#include "mods/mod_files.h"

#include <mutex>
#include <unordered_map>

#include "base/guarded.h"
#include "base/lists.h"
#include "base/text.h"
#include "config/builtin.h"
#include "config/settings_store.h"
#include "core/files.h"
#include "core/zip.h"

namespace mirn {
namespace {

constexpr std::size_t kMetadataLimit = 1 << 20;
// Counted in bytes, not characters, and before the ellipsis is added.
constexpr std::size_t kDescriptionLimit = 300;

/// One object of strings and nothing else; anything else reads as empty. Values that are no bare file name are
/// dropped: the next sync would otherwise delete whatever path a planted file names.
std::map<std::string, std::string> parse_name_map(std::string_view bytes) {
  std::map<std::string, std::string> map;
  const auto value = parse_json(bytes);
  if (!value || !value->is_object()) return map;
  for (const auto& [key, item] : value->items()) {
    // One value that is no string discards the whole map, while a string that is no bare file name
    // costs just its own entry.
    if (!item.is_string()) return {};
    if (FileName::check(item.get_ref<const std::string&>())) map[key] = item.get<std::string>();
  }
  return map;
}

void write_name_map(const Path& file, const std::map<std::string, std::string>& map) {
  auto object = Json::object();
  for (const auto& [key, name] : map) object[key] = name;
  // Replaced, not rewritten: a torn file would forget every jar the launcher put there.
  std::ignore = replace_file(file, to_pretty_json_text(object));
}

// For "instance/mods" this is a file in "instance". A folder without a parent keeps the record
// inside itself, and then read_managed_mods has no older place to look in.
Path managed_mods_file(const Path& mods_folder) {
  const auto parent = mods_folder.parent();
  return (parent.empty() || parent == mods_folder ? mods_folder : parent) / ".quarlix-launcher-mods.json";
}

Guarded<std::unordered_map<std::string, ModMetadata>>& metadata_cache() {
  static Guarded<std::unordered_map<std::string, ModMetadata>> cache;
  return cache;
}

/// The digits of a key such as "128x128" as one number; 0 without digits or beyond 64 bits.
std::int64_t icon_size(std::string_view key) {
  std::int64_t size = 0;
  bool any = false;
  for (const char c : key) {
    if (!is_ascii_digit(c)) continue;
    any = true;
    const int digit = c - '0';
    // Tested before the multiplication, so the next line cannot overflow; a key with too many
    // digits counts as 0.
    if (size > (INT64_MAX - digit) / 10) return 0;
    size = size * 10 + digit;
  }
  return any ? size : 0;
}

/// The largest icon of at most 128 pixels, or else the first that is given.
std::string choose_icon(const Json& icon) {
  if (icon.is_string()) return icon.get<std::string>();
  if (!icon.is_object()) return {};
  std::string chosen;
  std::int64_t chosen_size = 0;
  for (const auto& [key, value] : icon.items()) {
    const auto size = icon_size(key);
    if (!chosen.empty() && !(size <= 128 && size > chosen_size)) continue;
    // A value that is no string leaves `chosen` empty, so the next entry is taken whatever its
    // size.
    chosen = value.is_string() ? value.get<std::string>() : std::string();
    chosen_size = size;
  }
  return chosen;
}

std::string cut_description(std::string text) {
  if (text.size() <= kDescriptionLimit) return text;
  // The cut must not split a UTF-8 character. If bytes 299 and 300 form one character, byte 300 is
  // a continuation byte, so the end moves back to 299 and the whole character goes.
  auto end = kDescriptionLimit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) --end;
  text.resize(end);
  return text + "\u2026";
}

ModMetadata metadata_of(const Path& jar) {
  ModMetadata metadata;
  const auto bytes = read_jar_entry(jar, {"fabric.mod.json", "quilt.mod.json"}, kMetadataLimit);
  // No entry, broken JSON or a value that is no object all give the empty record.
  if (!bytes) return metadata;
  const auto value = parse_json(*bytes);
  if (!value || !value->is_object()) return metadata;
  metadata.id = as_text(member(*value, "id"));
  metadata.name = as_text(member(*value, "name"));
  metadata.version = as_text(member(*value, "version"));
  metadata.description = cut_description(as_text(member(*value, "description")));
  metadata.icon = choose_icon(member(*value, "icon"));
  return metadata;
}

}  // namespace

ManagedMods read_managed_mods(const Path& mods_folder) {
  const auto file = managed_mods_file(mods_folder);
  // Once the file in the instance folder can be read it decides alone, even if it parses to an
  // empty map.
  if (auto bytes = read_file(file)) return parse_name_map(*bytes);
  const auto old_file = mods_folder / ".quarlix-launcher-mods.json";
  if (old_file == file) return {};
  // The old copy is removed only after the new one is written, so a failed write leaves it to be
  // found by the next call. The caller gets the entries either way.
  const auto bytes = read_file(old_file);
  if (!bytes) return {};
  // The bytes move up as they are, valid or not.
  if (write_file(file, *bytes)) std::ignore = platform::remove_file(old_file);
  return parse_name_map(*bytes);
}

void write_managed_mods(const Path& mods_folder, const ManagedMods& mods) {
  write_name_map(managed_mods_file(mods_folder), mods);
}

ProjectFiles read_project_files(const Path& pack_folder) {
  const auto bytes = read_file(pack_folder / ".mirn-projects.json");
  return bytes ? parse_name_map(*bytes) : ProjectFiles{};
}

void write_project_files(const Path& pack_folder, const ProjectFiles& files) {
  write_name_map(pack_folder / ".mirn-projects.json", files);
}

std::vector<std::string> read_folder_projects(const Path& instance, FixedName sub_folder) {
  const auto folder = instance / sub_folder;
  std::vector<std::string> slugs;
  for (const auto& [slug, name] : read_project_files(folder)) {
    const auto file = folder.child(name);
    if (file && platform::file_info(*file)) slugs.push_back(slug);
  }
  return slugs;
}

std::optional<std::string> read_jar_entry(const Path& jar, std::initializer_list<std::string_view> names,
                                          std::size_t limit) {
  const auto archive = ZipReader::open(jar);
  if (!archive) return std::nullopt;
  for (const auto name : names) {
    const auto index = archive->find(std::string(name));
    // Only a name that the jar does not hold moves the search on. The first one found decides: if
    // it cannot be read within the limit, the later names are not tried.
    if (!index) continue;
    auto bytes = archive->read_entry(*index, limit);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
  }
  return std::nullopt;
}

ModMetadata read_mod_metadata(const Path& jar) {
  const auto info = platform::file_info(jar);
  // A jar that is not there gives an empty record, and that is not cached.
  if (!info) return {};
  // A changed time or size makes a new key, so a stale record is never looked up. Times below zero
  // count as 0.
  const auto key = fmt::format("{}|{}|{}", jar.text(), std::max<std::int64_t>(0, info->modified_ns), info->size);
  {
    auto cache = metadata_cache().lock();
    if (const auto found = cache->find(key); found != cache->end()) return found->second;
  }
  // The jar is read without the lock, so that a slow archive does not hold up other threads. Two
  // threads may read the same jar at once; the later store then replaces the earlier. Empty
  // records are cached too.
  auto metadata = metadata_of(jar);
  (*metadata_cache().lock())[key] = metadata;
  return metadata;
}

void pending_mod_row(std::set<std::string>& seen, const std::string& slug, bool on, Json::array_t& rows) {
  // The slug is marked as seen here, so a second call with the same set adds no second row.
  if (!seen.insert(slug).second) return;
  std::string name = slug;
  for (const auto& mod : kRecommendedMods) {
    if (mod.slug == slug) name = mod.name;
  }
  rows.push_back({{"file", ""},
                  {"slug", slug},
                  {"id", ""},
                  {"name", name},
                  {"version", ""},
                  {"description", ""},
                  {"enabled", on},
                  {"locked", false},
                  {"managed", true},
                  {"pending", on},
                  {"icon", false},
                  {"size", 0}});
}

bool is_recommended_mod(std::string_view slug) {
  return std::ranges::any_of(kRecommendedMods, [&](const RecommendedMod& mod) { return mod.slug == slug; });
}

bool is_required_mod(std::string_view slug) { return slug == kClientModKey || has_item(kRequiredMods, slug); }

// Only the slugs whose id is spelled differently are listed. Any other result is a view of the
// argument itself, so the caller's text must outlive it.
std::string_view mod_id_for_slug(std::string_view slug) {
  if (slug == "dynamic-fps") return "dynamic_fps";
  if (slug == "ferrite-core") return "ferritecore";
  return slug;
}

Result<Profile> find_profile(std::string_view profile_id) {
  auto settings = lock_settings();
  // This overload returns a pointer into the locked settings; the profile is copied before the
  // lock goes, and the pointer must not leave the function.
  const auto* profile = find_profile(*settings, profile_id);
  if (!profile) return fail("unknown profile");
  return *profile;
}

std::vector<std::string> list_with_item(const std::vector<std::string>& list, std::string_view item, bool on) {
  auto result = list;
  // An item already in the list moves to the end: {"a", "b", "a"} with "a" on gives {"b", "a"},
  // and with "a" off {"b"}.
  std::erase(result, item);
  if (on) result.emplace_back(item);
  return result;
}

bool is_jar_name(std::string_view name) {
  const auto lower = to_lower_ascii(name);
  return lower.ends_with(".jar") || lower.ends_with(".jar.disabled");
}

// "x.jar.disabled" is a jar name to is_jar_name but fails here, because it ends in ".disabled".
bool is_enabled_jar_name(std::string_view name) { return to_lower_ascii(name).ends_with(".jar"); }

}  // namespace mirn
