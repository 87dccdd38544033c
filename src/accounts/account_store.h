#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "base/record.h"

// The Microsoft accounts the player signed in with, kept in accounts.dat under the user's own protection. The file
// and the process-wide cache change together: a change is written first and reaches the cache only once written.
// Every function may be called from any thread; each holds the accounts lock for its whole run, file work included.

namespace mirn {

struct Account {
  std::string uuid;  ///< The Minecraft profile id as the services give it.
  std::string name;
  std::string xuid;
  std::string access_token;
  std::int64_t expires_at = 0;  ///< Unix seconds.
  std::string refresh_token;

  void describe(Fields& fields) {
    fields.add("uuid", uuid);
    fields.add("name", name);
    fields.add("xuid", xuid);
    fields.add("accessToken", access_token);
    fields.add("expiresAt", expires_at);
    fields.add("refreshToken", refresh_token);
  }
};

struct Accounts {
  std::string active;  ///< The uuid of the active account; empty when none is.
  std::vector<Account> accounts;

  void describe(Fields& fields) {
    fields.add("active", active);
    fields.add("accounts", accounts);
  }
};

/// Serialises the checks, refreshes and sign-ins that decide an account's tokens, so parallel callers share one
/// refresh. Taken before the accounts lock, never while it is held, and held across network requests: a quick
/// change such as a switch of the active account must not take it.
std::mutex& session_lock();

Path accounts_file_path();
/// accounts-public.json: the accounts' uuids and names, kept in step by `accounts_view`.
Path public_accounts_file_path();

/// Protects (or with `protect` false, opens) bytes for this user alone: DPAPI on Windows, AES-GCM under a key of the
/// data folder elsewhere. Empty input fails with "empty".
Result<std::string> dpapi_protect(std::string_view bytes, bool protect);

/// The stored list; a missing file is the empty store. The older single-account form is read as one active account.
Result<Accounts> load_accounts();
/// Replaces accounts.dat through a temporary sibling, so a failure leaves the old file.
Result<void> save_accounts(const Accounts& accounts);

/// True when `a` is not empty and both are equal without dashes, ignoring ASCII case.
bool uuid_equals(std::string_view a, std::string_view b);
/// Drops every account that `uuid_equals` the uuid; an active one passes the mark to the first that remains.
void remove_accounts_by_uuid(Accounts& accounts, std::string_view uuid);

/// Nothing when no account is active or the store cannot be read.
std::optional<Account> active_account();
/// Like `uuid_equals`, but an empty uuid finds an account with an empty uuid.
std::optional<Account> find_account(std::string_view uuid);

/// Stores the account in its old place (or at the end) and makes it active. Nothing signs the active one out.
Result<void> set_active_account(const std::optional<Account>& account);
/// After a refresh: replaces the account with the same uuid, byte for byte. A cancel does not stop it: what it
/// stores may be a refresh token that Microsoft has already rotated.
Result<void> replace_stored_account(const Account& account);
/// Makes the stored account active. Quick: it waits for no session check or refresh of another account.
Result<void> select_account(std::string_view uuid);
Result<void> remove_account(std::string_view uuid);

/// The next use reads accounts.dat again, as after a change of the data folder.
void forget_cached_accounts();

/// {account: {name, uuid} or null, accounts: {active, accounts: [{uuid, name}]}} for the state snapshot; no token.
/// Writes the inner `accounts` to `public_accounts_file_path` when the file holds anything else.
Json accounts_view();

}  // namespace mirn
