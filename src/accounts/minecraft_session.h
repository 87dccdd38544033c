#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "accounts/account_store.h"
#include "base/json.h"
#include "net/http.h"

// From a Microsoft token to a Minecraft session: Xbox Live, its security token, the Minecraft login and profile.
// Every request goes through the API agent and honours the thread's cancel token; nothing here retries or logs.

namespace mirn {

/// A status with the body as JSON, null when the body is none.
struct ServiceReply {
  int status = 0;
  Json body;
};

using FormPairs = std::vector<std::pair<std::string, std::string>>;

/// The client id of the deployment, or why sign-in is off.
Result<std::string> sign_in_client_id();

/// Key "=" value joined with "&", each escaped for a form body.
std::string form_body(const FormPairs& pairs);

/// One request to the Microsoft or Minecraft services: the status and the body as JSON (null when it is none or
/// larger than 4 MiB). With `cancellable`, the thread's cancel token stops it.
Result<ServiceReply> send_service_request(HttpRequest request, bool cancellable = true);

/// POSTs the form to the Microsoft account token endpoint; with `cancellable`, the thread's cancel token stops it.
Result<ServiceReply> post_token_form(const FormPairs& pairs, bool cancellable = true);
Result<ServiceReply> post_json(const std::string& url, const Json& body);
Result<ServiceReply> get_minecraft_profile(std::string_view access_token);

/// The account that the Microsoft access token stands for, with a fresh Minecraft token. Stores nothing.
Result<Account> xbox_to_minecraft_login(std::string_view microsoft_token, std::string_view refresh_token);

/// Renews the stored account with its refresh token and stores it. The caller holds `session_lock`. A cancel during
/// the token request takes effect only once the rotated refresh token is stored.
Result<Account> refresh_account(const Account& account);

/// The active account with a token that is fresh and, at most every 900 s, confirmed by the profile endpoint.
/// Takes `session_lock` for its whole run, so parallel callers cause one refresh.
Result<Account> valid_session();

/// Unix seconds, 0 before 1970.
std::int64_t now_in_seconds();

}  // namespace mirn
