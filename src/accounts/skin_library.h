#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/account_store.h"
#include "base/path.h"
#include "base/record.h"

// The player's own skins: skin-library/index.json and one PNG per skin, named by its SHA-1. Equipping records one
// pending change, which `upload_skin` puts on the account at the next game start. Every change of the index holds
// `skin_library_lock` from loading to saving, and takes the settings lock only after it. No call to the services
// runs under it, so a quick change of the library never waits for one.

namespace mirn {

struct SkinEntry {
  std::string id;
  std::string name;
  std::string variant;
  std::string source;
  std::string url;
  std::int64_t added = 0;
  std::int64_t used = 0;

  void describe(Fields& fields) {
    fields.add("id", id);
    fields.add("name", name);
    fields.add("variant", variant);
    fields.add("source", source);
    fields.add("url", url);
    fields.add("added", added);
    fields.add("used", used);
  }
};

struct PendingSkin {
  std::string uuid;
  std::string id;
  std::string variant;
  std::int64_t at = 0;

  void describe(Fields& fields) {
    fields.add("uuid", uuid);
    fields.add("id", id);
    fields.add("variant", variant);
    fields.add("at", at);
  }
};

struct CurrentSkin {
  std::string uuid;
  std::string url;

  void describe(Fields& fields) {
    fields.add("uuid", uuid);
    fields.add("url", url);
  }
};

struct SkinIndex {
  std::vector<SkinEntry> entries;
  std::optional<PendingSkin> pending;
  std::vector<CurrentSkin> current;
  std::int64_t modrinth_mtime = 0;

  void describe(Fields& fields) {
    fields.add("entries", entries);
    fields.add("pending", pending);
    fields.add("current", current);
    fields.add("modrinth_mtime", modrinth_mtime);
  }
};

std::mutex& skin_library_lock();
Path skin_library_dir();
/// Fails for an id that is no plain file name.
Result<Path> skin_file_path(std::string_view id);

/// A missing file is the empty library. A damaged one is moved aside first and reads as empty; any other read
/// failure fails, so that a save after it cannot wipe the library.
Result<SkinIndex> load_skin_index();
/// For a plain look: every failure reads as the empty library and nothing is moved.
SkinIndex peek_skin_index();
Result<void> save_skin_index(const SkinIndex& index);

std::string normalize_skin_variant(std::string_view variant);
/// Checks the image, writes it under its digest and adds or updates its entry. Gives the id.
Result<std::string> check_and_store_skin_png(SkinIndex& index, std::string_view bytes, std::string_view name,
                                             std::string_view variant, std::string_view source, std::string_view url);
Json skin_library_list(const SkinIndex& index);
void set_current_skin(SkinIndex& index, std::string_view uuid, std::string_view url);

struct WornSkin {
  std::string url;
  std::string variant;
};
std::optional<WornSkin> active_profile_skin(const Json& profile);

Result<Json> skin_add_player(const std::string& name);
Result<Json> skin_add_file(const std::string& data, const std::string& file_name, const std::string& variant);
Result<Json> skin_equip(const std::string& id, const std::string& variant);
Result<Json> skin_remove(const std::string& id);
Result<Json> skin_rename(const std::string& id, const std::string& name);
Result<Json> skin_set_variant(const std::string& id, const std::string& variant);
Result<Json> skin_cancel_pending();

/// The library view; with `sync`, after importing the other launcher's skins, the profiles' saved skins and the
/// account's worn skin.
Result<Json> load_skin_library(bool sync);

/// Nothing when no change is pending for this account, else the name of the skin now on it.
Result<std::optional<std::string>> upload_skin(const Account& account);

}  // namespace mirn
