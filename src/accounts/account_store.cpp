#include "accounts/account_store.h"

#include "base/guarded.h"
#include "base/text.h"
#include "core/files.h"
#include "core/paths.h"
#include "platform/crypto.h"

namespace mirn {
namespace {

// Filled by the first use that can read the file; a failed read leaves it empty, so the next use tries again.
Guarded<std::optional<Accounts>> accounts_cache;

using CacheLock = Guarded<std::optional<Accounts>>::Lock;

Result<Accounts*> loaded(const CacheLock& cache) {
  if (!*cache) *cache = TRY(load_accounts());
  return &**cache;
}

// Every change goes through here: a copy is changed and saved, and only a saved copy becomes the cache.
template <class Change>
Result<void> change_accounts(Change&& change) {
  const auto cache = accounts_cache.lock();
  auto copy = *TRY(loaded(cache));
  TRY(change(copy));
  TRY(save_accounts(copy));
  *cache = std::move(copy);
  return {};
}

std::string without_dashes(std::string_view uuid) { return replace_all(uuid, "-", ""); }

const Account* first_matching(const Accounts& accounts, std::string_view uuid) {
  for (const auto& account : accounts.accounts) {
    if (uuid_equals(account.uuid, uuid)) return &account;
  }
  return nullptr;
}

Result<Accounts> read_accounts(const Json& value) {
  if (value.is_object() && value.contains("accounts")) return from_value<Accounts>(value);
  // The older form: one account, which is also the active one.
  const auto account = TRY(from_value<Account>(value));
  Accounts accounts;
  if (account.uuid.empty()) return accounts;
  accounts.active = account.uuid;
  accounts.accounts.push_back(account);
  return accounts;
}

// The names and uuids, without any token, for other programs of the player's; the launcher never reads it back,
// so a failure costs nothing. Compared first, so that a snapshot writes only after a change.
void keep_public_accounts_file(const Json& accounts) {
  const auto file = public_accounts_file_path();
  const auto text = to_json_text(accounts);
  if (const auto current = read_file(file); current && *current == text) return;
  if (!is_directory(file.parent())) return;
  std::ignore = replace_file(file, text, {".tmp", Durability::kCached});
}

}  // namespace

std::mutex& session_lock() {
  static std::mutex lock;
  return lock;
}

Path accounts_file_path() { return data_dir() / "accounts.dat"; }

Path public_accounts_file_path() { return data_dir() / "accounts-public.json"; }

Result<std::string> dpapi_protect(std::string_view bytes, bool protect) {
  if (bytes.empty()) return fail("empty");
  const auto keys = data_dir();
  if (!protect) return platform::unprotect_secret(bytes, keys);
  TRY(create_directories(keys));
  return platform::protect_secret(bytes, keys);
}

Result<Accounts> load_accounts() {
  auto bytes = read_file(accounts_file_path());
  if (failed_with(bytes, Cause::kNotFound)) return Accounts{};
  const auto plain = TRY(dpapi_protect(TRY(std::move(bytes)), false));
  return read_accounts(TRY(parse_json(plain, DuplicateKeys::kKeep)));
}

Result<void> save_accounts(const Accounts& accounts) {
  const auto sealed = TRY(dpapi_protect(to_json_text(to_value(accounts)), true));
  return replace_file(accounts_file_path(), sealed);
}

bool uuid_equals(std::string_view a, std::string_view b) {
  return !a.empty() && equals_ignore_case(without_dashes(a), without_dashes(b));
}

void remove_accounts_by_uuid(Accounts& accounts, std::string_view uuid) {
  const bool was_active = uuid_equals(accounts.active, uuid);
  std::erase_if(accounts.accounts, [&](const Account& account) { return uuid_equals(account.uuid, uuid); });
  if (was_active) accounts.active = accounts.accounts.empty() ? "" : accounts.accounts.front().uuid;
}

std::optional<Account> active_account() {
  const auto cache = accounts_cache.lock();
  const auto accounts = loaded(cache);
  if (!accounts) return std::nullopt;
  const auto* account = first_matching(**accounts, (*accounts)->active);
  return account ? std::optional(*account) : std::nullopt;
}

std::optional<Account> find_account(std::string_view uuid) {
  const auto cache = accounts_cache.lock();
  const auto accounts = loaded(cache);
  if (!accounts) return std::nullopt;
  const auto wanted = without_dashes(uuid);
  for (const auto& account : (*accounts)->accounts) {
    if (equals_ignore_case(without_dashes(account.uuid), wanted)) return account;
  }
  return std::nullopt;
}

Result<void> set_active_account(const std::optional<Account>& account) {
  return change_accounts([&](Accounts& accounts) -> Result<void> {
    if (!account) {
      if (!accounts.active.empty()) remove_accounts_by_uuid(accounts, accounts.active);
      return {};
    }
    accounts.active = account->uuid;
    auto place = std::ranges::find_if(accounts.accounts,
                                      [&](const Account& stored) { return uuid_equals(stored.uuid, account->uuid); });
    if (place == accounts.accounts.end()) {
      accounts.accounts.push_back(*account);
    } else {
      *place = *account;
    }
    return {};
  });
}

Result<void> replace_stored_account(const Account& account) {
  const auto cache = accounts_cache.lock();
  auto copy = *TRY(loaded(cache));
  auto place = std::ranges::find_if(copy.accounts, [&](const Account& stored) { return stored.uuid == account.uuid; });
  if (place == copy.accounts.end()) return fail("Account was removed");
  *place = account;
  TRY(save_accounts(copy));
  *cache = std::move(copy);
  return {};
}

// Without the session lock, which a session check holds across its calls to the services. A check or refresh of
// the account before still ends well: it stores that account's tokens by its uuid and leaves the mark alone.
Result<void> select_account(std::string_view uuid) {
  const auto cache = accounts_cache.lock();
  auto copy = *TRY(loaded(cache));
  const auto* account = first_matching(copy, uuid);
  if (!account) return fail("Account is not saved; sign in first");
  if (copy.active == account->uuid) return {};
  copy.active = account->uuid;
  TRY(save_accounts(copy));
  *cache = std::move(copy);
  return {};
}

Result<void> remove_account(std::string_view uuid) {
  return change_accounts([&](Accounts& accounts) -> Result<void> {
    remove_accounts_by_uuid(accounts, uuid);
    return {};
  });
}

void forget_cached_accounts() { accounts_cache.lock()->reset(); }

Json accounts_view() {
  const auto account = active_account();
  Json accounts = Json::object();
  {
    const auto cache = accounts_cache.lock();
    Json list = Json::array();
    std::string active;
    if (const auto stored = loaded(cache)) {
      active = (*stored)->active;
      for (const auto& each : (*stored)->accounts) list.push_back({{"uuid", each.uuid}, {"name", each.name}});
    }
    accounts["active"] = std::move(active);
    accounts["accounts"] = std::move(list);
    // Under the lock, so that two snapshots never write it at once.
    keep_public_accounts_file(accounts);
  }
  Json view = Json::object();
  view["account"] = account ? Json{{"name", account->name}, {"uuid", account->uuid}} : Json();
  view["accounts"] = std::move(accounts);
  return view;
}

}  // namespace mirn
