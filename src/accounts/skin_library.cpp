#include "accounts/skin_library.h"

#include <sqlite3.h>

#include <algorithm>

#include "accounts/minecraft_session.h"
#include "accounts/player_skins.h"
#include "base/encoding.h"
#include "base/on_exit.h"
#include "base/text.h"
#include "config/settings_store.h"
#include "core/deployment.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "net/download.h"
#include "net/http.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr std::size_t kMaxSkinBytes = 262'144;
constexpr std::size_t kMaxLibrary = 120;
constexpr std::size_t kMaxName = 32;
constexpr std::size_t kMaxReply = 1'048'576;
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

Path index_path() { return skin_library_dir() / "index.json"; }

std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::string first_chars_of(std::string_view text, std::size_t count) { return std::string(first_chars(text, count)); }

bool is_skin_id(std::string_view id) { return id.size() == 40 && std::ranges::all_of(id, is_hex_digit); }

std::int64_t last_touch(const SkinEntry& entry) { return std::max(entry.added, entry.used); }

SkinEntry* find_entry(SkinIndex& index, std::string_view id) {
  const auto found = std::ranges::find(index.entries, id, &SkinEntry::id);
  return found == index.entries.end() ? nullptr : &*found;
}

SkinEntry* find_entry_by_url(SkinIndex& index, std::string_view url) {
  const auto found = std::ranges::find(index.entries, url, &SkinEntry::url);
  return found == index.entries.end() ? nullptr : &*found;
}

void delete_image(std::string_view id) {
  if (const auto path = skin_file_path(id)) (void)remove_file_if_present(*path);
}

void prune(SkinIndex& index) {
  while (index.entries.size() > kMaxLibrary) {
    const auto pending = index.pending ? index.pending->id : std::string();
    auto victim = index.entries.end();
    for (auto it = index.entries.begin(); it != index.entries.end(); ++it) {
      if (index.pending && it->id == pending) continue;
      if (victim == index.entries.end() || last_touch(*it) < last_touch(*victim)) victim = it;
    }
    if (victim == index.entries.end()) return;
    const auto id = victim->id;
    index.entries.erase(victim);
    delete_image(id);
  }
}

Json view_of(const SkinIndex& index, std::string_view id) {
  return Json{{"id", std::string(id)}, {"library", skin_library_list(index)}};
}

std::string https(std::string_view url) {
  std::string text(url);
  if (const auto at = text.find("http://"); at != std::string::npos) text.replace(at, 7, "https://");
  return text;
}

Result<std::string> services_url(std::string_view path) {
  const auto& base = deployment_text("minecraftServicesUrl");
  if (base.empty()) return fail("deployment.json has no minecraftServicesUrl");
  return base + std::string(path);
}

// The other launcher's skins, from a copy of its database so that its files are never opened in place.
struct ImportedSkin {
  std::string image;
  std::string variant;
};

Result<std::vector<ImportedSkin>> read_skin_database(const Path& database) {
  sqlite3* db = nullptr;
  const OnExit close_db([&] { sqlite3_close(db); });
  if (sqlite3_open(database.text().c_str(), &db) != SQLITE_OK) {
    return fail("{}", db ? sqlite3_errmsg(db) : "out of memory");
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* statement = nullptr;
  const OnExit finish([&] { sqlite3_finalize(statement); });
  constexpr const char* kQuery =
      "SELECT t.texture, s.variant FROM custom_minecraft_skins s "
      "JOIN custom_minecraft_skin_textures t ON t.texture_key = s.texture_key ORDER BY s.display_order ASC";
  if (sqlite3_prepare_v2(db, kQuery, -1, &statement, nullptr) != SQLITE_OK) return fail("{}", sqlite3_errmsg(db));
  std::vector<ImportedSkin> rows;
  while (true) {
    const int step = sqlite3_step(statement);
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) return fail("{}", sqlite3_errmsg(db));
    if (sqlite3_column_type(statement, 0) != SQLITE_BLOB || sqlite3_column_type(statement, 1) != SQLITE_TEXT) {
      return fail("{}", sqlite3_errstr(SQLITE_MISMATCH));
    }
    const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement, 0));
    std::string image(blob ? blob : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    std::string variant(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, 1)));
    if (!is_valid_utf8(variant)) return fail("{}", sqlite3_errstr(SQLITE_MISMATCH));
    if (std::ranges::any_of(rows, [&](const ImportedSkin& row) { return row.image == image; })) continue;
    rows.push_back({std::move(image), to_lower_ascii(variant)});
  }
  return rows;
}

std::int64_t modified_ms_or_zero(const Path& path) {
  const auto info = platform::file_info(path);
  return info ? info->modified_ms() : 0;
}

Result<std::vector<ImportedSkin>> copy_and_read(const Path& source, const Path& work) {
  TRY(create_directories(work));
  for (const FixedName name : {FixedName("app.db"), FixedName("app.db-wal"), FixedName("app.db-shm")}) {
    const auto info = platform::file_info(source / name);
    if (!info || !info->is_file() || info->is_link) continue;
    TRY(copy_file(source / name, work / name));
  }
  return read_skin_database(work / "app.db");
}

void import_other_launcher(SkinIndex& index) {
  const auto source = base_dir() / "ModrinthApp";
  const auto stamp = std::max(modified_ms_or_zero(source / "app.db"), modified_ms_or_zero(source / "app.db-wal"));
  if (stamp == 0 || stamp == index.modrinth_mtime) return;
  const auto work = platform::temp_directory().child(fmt::format("quarlix-modrinth-{}", unix_time_ms()));
  auto rows = work ? copy_and_read(source, *work) : Result<std::vector<ImportedSkin>>(Failure(work.error()));
  if (work) (void)remove_tree(*work);
  if (!rows) {
    log_line("Modrinth App skins could not be read: {}", rows.error().text);
    return;
  }
  for (std::size_t k = 0; k < rows->size(); ++k) {
    (void)check_and_store_skin_png(index, (*rows)[k].image, fmt::format("Modrinth skin {}", k + 1), (*rows)[k].variant,
                                   "modrinth", "");
  }
  index.modrinth_mtime = stamp;
}

void import_saved_skins(SkinIndex& index) {
  const auto settings = lock_settings();
  for (const auto& profile : settings->profiles) {
    const auto bytes = read_file(saved_skin_image_path(profile.id));
    if (!bytes) continue;
    const auto player = saved_skin_player(profile.id);
    const auto name = player && *player && !(*player)->empty() ? **player : std::string("Saved skin");
    (void)check_and_store_skin_png(index, *bytes, name, "classic", "profile", "");
  }
}

Result<HttpResponse> get_limited(const HttpRequest& request) {
  auto response = TRY(api_agent().send(request));
  if (response.body.size() > kMaxReply) response.body.clear();
  return response;
}

// The skin that the account wears, as the services tell it, with its image unless the library has it already.
struct AccountSkin {
  std::string uuid;
  std::string name;
  WornSkin worn;
  std::optional<std::string> image;
};

// Without the library's lock: the session check and the fetches may take as long as the services do.
std::optional<AccountSkin> fetch_account_skin() {
  const auto account = valid_session();
  if (!account) return std::nullopt;
  const auto url = services_url("/minecraft/profile");
  if (!url) return std::nullopt;
  const auto reply =
      get_limited({.url = *url, .headers = {{"Authorization", fmt::format("Bearer {}", account->access_token)}}});
  if (!reply || reply->status != 200 || !is_valid_utf8(reply->body)) return std::nullopt;
  const auto profile = parse_json(reply->body);
  if (!profile) return std::nullopt;
  auto worn = active_profile_skin(*profile);
  if (!worn || worn->url.empty()) return std::nullopt;
  AccountSkin skin{account->uuid, account->name, std::move(*worn), std::nullopt};
  if (auto library = peek_skin_index(); !find_entry_by_url(library, skin.worn.url)) {
    if (const auto image = get_limited({.url = skin.worn.url}); image && image->status == 200) skin.image = image->body;
  }
  return skin;
}

// A skin read while the account's skin changed is kept in the library, but not as the one worn.
void keep_account_skin(SkinIndex& index, const AccountSkin& skin, bool still_worn) {
  if (still_worn) set_current_skin(index, skin.uuid, skin.worn.url);
  if (auto* known = find_entry_by_url(index, skin.worn.url)) {
    if (still_worn) known->variant = normalize_skin_variant(skin.worn.variant);
    return;
  }
  if (!skin.image) return;
  const auto id = check_and_store_skin_png(index, *skin.image, fmt::format("{} (account)", skin.name),
                                           skin.worn.variant, "account", skin.worn.url);
  if (!id || !still_worn) return;
  if (auto* entry = find_entry(index, *id)) entry->used = std::max(entry->used, unix_time_ms());
}

// What an upload put on the account: a pending change of the same skin and arms asks for nothing more.
bool same_change(const PendingSkin& a, const PendingSkin& b) {
  return uuid_equals(a.uuid, b.uuid) && a.id == b.id && a.variant == b.variant;
}

// Uploads under way, by account, and a count of the uploads begun and ended. Until an upload ends, nobody knows
// whether the account wears the skin before it or the one sent; a worn skin read while one ran may be gone already.
// Both are guarded by the library's lock.
struct WornChanges {
  std::vector<std::string> uploading;
  std::uint64_t count = 0;
};

WornChanges& worn_changes() {
  static WornChanges changes;
  return changes;
}

bool uploading_to(std::string_view uuid) {
  return std::ranges::any_of(worn_changes().uploading,
                             [&](const std::string& item) { return uuid_equals(item, uuid); });
}

std::string multipart_body(std::string_view boundary, std::string_view variant, std::string_view image) {
  std::string body;
  body.reserve(image.size() + 512);
  body += fmt::format("--{}\r\nContent-Disposition: form-data; name=\"variant\"\r\n\r\n{}\r\n", boundary, variant);
  body += fmt::format(
      "--{}\r\nContent-Disposition: form-data; name=\"file\"; filename=\"skin.png\"\r\nContent-Type: image/png\r\n\r\n",
      boundary);
  body += image;
  body += fmt::format("\r\n--{}--\r\n", boundary);
  return body;
}

// The profile that the services answer with, which names the skin now worn.
Result<Json> post_skin(const Account& account, const PendingSkin& pending, std::string_view image) {
  const auto boundary = fmt::format("----QuarlixSkin{}", unix_time_ms());
  const auto reply =
      TRY(get_limited({.method = "POST",
                       .url = TRY(services_url("/minecraft/profile/skins")),
                       .headers = {{"Authorization", fmt::format("Bearer {}", account.access_token)},
                                   {"Content-Type", fmt::format("multipart/form-data; boundary={}", boundary)}},
                       .body = multipart_body(boundary, pending.variant, image),
                       .cancellable = true}));
  auto body = is_valid_utf8(reply.body) ? parse_json(reply.body) : Result<Json>(fail("not text"));
  if (reply.status != 200) {
    const auto& message = body ? member(*body, "errorMessage") : Json();
    return fail("Mojang refused the skin: {}",
                message.is_string() ? as_text(message) : fmt::format("HTTP {}", reply.status));
  }
  return body ? std::move(*body) : Json();
}

}  // namespace

std::mutex& skin_library_lock() {
  static std::mutex lock;
  return lock;
}

Path skin_library_dir() { return data_dir() / "skin-library"; }

Result<Path> skin_file_path(std::string_view id) { return skin_library_dir().child(std::string(id) + ".png"); }

Result<SkinIndex> load_skin_index() {
  const auto path = index_path();
  const auto text = read_file(path);
  if (failed_with(text, Cause::kNotFound)) return SkinIndex{};
  TRY(text);
  auto index = from_json_text<SkinIndex>(*text);
  if (index) return std::move(*index);
  // Kept beside the library, so that a hand edit gone wrong can be repaired rather than lost.
  TRY(platform::rename_replacing(path, skin_library_dir() / "index.json.damaged"));
  return SkinIndex{};
}

SkinIndex peek_skin_index() {
  const auto text = read_file(index_path());
  if (!text) return {};
  auto index = from_json_text<SkinIndex>(*text);
  return index ? std::move(*index) : SkinIndex{};
}

Result<void> save_skin_index(const SkinIndex& index) {
  return replace_file(index_path(), to_pretty_json_text(to_value(index)), {".part", Durability::kSynced});
}

std::string normalize_skin_variant(std::string_view variant) {
  return equals_ignore_case(variant, "slim") ? "slim" : "classic";
}

Result<std::string> check_and_store_skin_png(SkinIndex& index, std::string_view bytes, std::string_view name,
                                             std::string_view variant, std::string_view source, std::string_view url) {
  if (bytes.size() > kMaxSkinBytes) return fail("The skin file is too big");
  if (bytes.size() < 24 || !bytes.starts_with(kPngSignature) || bytes.substr(12, 4) != "IHDR") {
    return fail("That is not a PNG image");
  }
  const auto width = big_endian(bytes, 16);
  const auto height = big_endian(bytes, 20);
  if (width != 64 || (height != 64 && height != 32)) {
    return fail("A skin must be 64x64 pixels (this one is {}x{})", width, height);
  }
  const auto id = digest_of(platform::DigestKind::kSha1, bytes);
  const auto path = TRY(skin_file_path(id));
  if (const auto info = platform::file_info(path); !info || !info->is_file() || info->is_link) {
    TRY(replace_file(path, bytes, {".part", Durability::kSynced}));
  }
  const auto now = unix_time_ms();
  if (auto* entry = find_entry(index, id)) {
    if (!url.empty() && entry->url.empty()) entry->url = url;
    if (entry->source == "account" && source != "account" && !name.empty()) {
      entry->name = name;
      entry->source = source;
    }
    return id;
  }
  index.entries.push_back({.id = id,
                           .name = name.empty() ? std::string("Skin") : first_chars_of(name, kMaxName),
                           .variant = normalize_skin_variant(variant),
                           .source = std::string(source),
                           .url = std::string(url),
                           .added = now,
                           .used = source == "account" ? now : 0});
  prune(index);
  return id;
}

Json skin_library_list(const SkinIndex& index) {
  const auto account = active_account();
  const auto uuid = account ? account->uuid : std::string();
  std::string current;
  const auto worn =
      std::ranges::find_if(index.current, [&](const CurrentSkin& item) { return uuid_equals(item.uuid, uuid); });
  if (worn != index.current.end() && !worn->url.empty()) {
    if (const auto entry = std::ranges::find(index.entries, worn->url, &SkinEntry::url); entry != index.entries.end()) {
      current = entry->id;
    }
  }
  Json pending = nullptr;
  if (index.pending && uuid_equals(index.pending->uuid, uuid)) {
    pending = Json{{"id", index.pending->id}, {"variant", index.pending->variant}};
  }
  auto entries = index.entries;
  std::ranges::stable_sort(entries, std::greater<>(), last_touch);
  return Json{{"loggedIn", account.has_value()},
              {"account", account ? account->name : std::string()},
              {"current", current},
              {"pending", pending},
              {"items", to_value(entries)}};
}

void set_current_skin(SkinIndex& index, std::string_view uuid, std::string_view url) {
  std::erase_if(index.current, [&](const CurrentSkin& item) { return uuid_equals(item.uuid, uuid); });
  index.current.push_back({std::string(uuid), std::string(url)});
}

std::optional<WornSkin> active_profile_skin(const Json& profile) {
  for (const auto& skin : as_list(member(profile, "skins"))) {
    if (member(skin, "state") != "ACTIVE") continue;
    const auto& variant = member(skin, "variant");
    return WornSkin{https(as_text(member(skin, "url"))),
                    to_lower_ascii(variant.is_string() ? as_text(variant) : "CLASSIC")};
  }
  return std::nullopt;
}

Result<Json> skin_add_player(const std::string& name) {
  const auto meta = TRY(fetch_player_skin(name));
  const auto bytes = TRY(read_file(TRY(skin_cache_file(name, ".png"))));
  const std::scoped_lock lock(skin_library_lock());
  auto index = TRY(load_skin_index());
  const auto id = TRY(check_and_store_skin_png(index, bytes, name, meta.slim ? "slim" : "classic", "player", ""));
  TRY(save_skin_index(index));
  return view_of(index, id);
}

Result<Json> skin_add_file(const std::string& data, const std::string& file_name, const std::string& variant) {
  const auto comma = data.find(',');
  const auto encoded =
      trim(comma == std::string::npos ? std::string_view(data) : std::string_view(data).substr(comma + 1));
  const auto bytes = decode_base64_strictly(encoded);
  if (!bytes) return fail("The file could not be read");
  std::string_view name = trim(file_name);
  while (name.ends_with(".png")) name.remove_suffix(4);
  while (name.ends_with(".PNG")) name.remove_suffix(4);
  const std::scoped_lock lock(skin_library_lock());
  auto index = TRY(load_skin_index());
  const auto id = TRY(check_and_store_skin_png(index, *bytes, name, variant, "file", ""));
  TRY(save_skin_index(index));
  return view_of(index, id);
}

Result<Json> skin_equip(const std::string& id, const std::string& variant) {
  if (!is_skin_id(id)) return fail("unknown skin");
  const auto account = active_account();
  if (!account) return fail("Sign in with Microsoft to change your skin");
  const std::scoped_lock lock(skin_library_lock());
  auto index = TRY(load_skin_index());
  auto* entry = find_entry(index, id);
  if (!entry) return fail("unknown skin");
  entry->variant = normalize_skin_variant(variant.empty() ? entry->variant : variant);
  const auto worn = std::ranges::find_if(
      index.current, [&](const CurrentSkin& item) { return uuid_equals(item.uuid, account->uuid); });
  // During an upload the account may already wear another skin, so the choice stays pending.
  const bool wears_it =
      !entry->url.empty() && worn != index.current.end() && entry->url == worn->url && !uploading_to(account->uuid);
  if (wears_it) {
    index.pending.reset();
  } else {
    index.pending = PendingSkin{account->uuid, id, entry->variant, unix_time_ms()};
  }
  TRY(save_skin_index(index));
  if (!wears_it) {
    std::vector<std::string> profiles;
    {
      const auto settings = lock_settings();
      for (const auto& profile : settings->profiles) profiles.push_back(profile.id);
    }
    clear_saved_skins(profiles);
  }
  return skin_library_list(index);
}

Result<Json> skin_remove(const std::string& id) {
  const std::scoped_lock lock(skin_library_lock());
  auto index = TRY(load_skin_index());
  if (index.pending && index.pending->id == id) index.pending.reset();
  const auto removed = std::erase_if(index.entries, [&](const SkinEntry& entry) { return entry.id == id; });
  if (removed > 0 && is_skin_id(id)) delete_image(id);
  TRY(save_skin_index(index));
  return skin_library_list(index);
}

Result<Json> skin_rename(const std::string& id, const std::string& name) {
  const std::scoped_lock lock(skin_library_lock());
  auto index = TRY(load_skin_index());
  const auto cut = first_chars_of(trim(name), kMaxName);
  if (cut.empty()) return fail("Enter a name");
  if (auto* entry = find_entry(index, id)) entry->name = cut;
  TRY(save_skin_index(index));
  return skin_library_list(index);
}

Result<Json> skin_set_variant(const std::string& id, const std::string& variant) {
  const std::scoped_lock lock(skin_library_lock());
  auto index = TRY(load_skin_index());
  const auto normal = normalize_skin_variant(variant);
  if (auto* entry = find_entry(index, id)) entry->variant = normal;
  if (index.pending && index.pending->id == id) index.pending->variant = normal;
  TRY(save_skin_index(index));
  return skin_library_list(index);
}

Result<Json> skin_cancel_pending() {
  const std::scoped_lock lock(skin_library_lock());
  auto index = TRY(load_skin_index());
  index.pending.reset();
  TRY(save_skin_index(index));
  return skin_library_list(index);
}

Result<Json> load_skin_library(bool sync) {
  if (!sync) {
    const std::scoped_lock lock(skin_library_lock());
    return skin_library_list(peek_skin_index());
  }
  std::uint64_t changes = 0;
  {
    const std::scoped_lock lock(skin_library_lock());
    changes = worn_changes().count;
  }
  const auto worn = fetch_account_skin();
  const std::scoped_lock lock(skin_library_lock());
  auto index = TRY(load_skin_index());
  import_other_launcher(index);
  import_saved_skins(index);
  if (worn) keep_account_skin(index, *worn, changes == worn_changes().count && !uploading_to(worn->uuid));
  TRY(save_skin_index(index));
  return skin_library_list(index);
}

// The upload runs without the library's lock, so that its quick changes go on meanwhile; what it found is written
// into the index as it stands afterwards, and a change equipped or altered meanwhile stays pending for the next start.
Result<std::optional<std::string>> upload_skin(const Account& account) {
  PendingSkin pending;
  std::string image;
  {
    const std::scoped_lock lock(skin_library_lock());
    auto index = TRY(load_skin_index());
    if (!index.pending || !uuid_equals(index.pending->uuid, account.uuid)) return std::optional<std::string>();
    pending = *index.pending;
    if (!find_entry(index, pending.id)) {
      index.pending.reset();
      TRY(save_skin_index(index));
      return std::optional<std::string>();
    }
    image = TRY(read_file(TRY(skin_file_path(pending.id))));
    worn_changes().uploading.push_back(account.uuid);
    ++worn_changes().count;
  }
  const auto profile = post_skin(account, pending, image);
  const std::scoped_lock lock(skin_library_lock());
  auto& changes = worn_changes();
  changes.uploading.erase(std::ranges::find(changes.uploading, account.uuid));
  ++changes.count;
  if (!profile) return Failure(profile.error());
  auto index = TRY(load_skin_index());
  const auto worn = active_profile_skin(*profile);
  if (worn && !worn->url.empty()) set_current_skin(index, account.uuid, worn->url);
  const bool unchanged = index.pending && same_change(*index.pending, pending);
  auto* entry = find_entry(index, pending.id);
  if (entry) {
    if (worn && !worn->url.empty()) entry->url = worn->url;
    entry->used = unix_time_ms();
    if (unchanged) entry->variant = pending.variant;
  }
  if (unchanged) index.pending.reset();
  const auto name = entry ? entry->name : std::string("Skin");
  TRY(save_skin_index(index));
  return std::optional<std::string>(name);
}

}  // namespace mirn
