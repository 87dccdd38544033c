/*
 * Turns Microsoft tokens into a Minecraft account and keeps the active account's session usable.
 * xbox_to_minecraft_login passes each step's token to the next: Xbox user token, security token,
 * Minecraft login, profile. valid_session is the way in for callers that need a working token:
 * under the session lock it returns the stored account, checks it against the profile service or
 * refreshes it. Requests go through send_service_request, which hands back any HTTP status as a
 * reply, so each caller judges the status itself. Refreshed tokens are saved through the account
 * store.
 */
#include "accounts/minecraft_session.h"

#include "base/guarded.h"
#include "base/text.h"
#include "core/cancel.h"
#include "core/deployment.h"
#include "net/http.h"
#include "platform/clock.h"

namespace mirn {
namespace {

constexpr std::size_t kMaxBody = 4'194'304;
// Seconds before expiry at which a token already counts as expired: one that ends at 10000 is
// refreshed from 9700 on.
constexpr std::int64_t kRefreshMargin = 300;
// Within these 15 minutes valid_session trusts the last profile check and sends no request.
constexpr auto kVerifyEvery = std::chrono::seconds(900);
constexpr std::string_view kXboxRelyingParty = "http://auth.xboxlive.com";
constexpr std::string_view kOwnershipHelp = "minecraft.net";
constexpr std::string_view kXboxHelp = "xbox.com";

struct Verified {
  std::string uuid;
  Instant at;
};

// Holds one account only, so a switch to another makes the next valid_session check again.
Guarded<std::optional<Verified>> verified_session;

// Drops the scheme and everything from the first slash on; without a slash the whole rest is the
// host.
std::string host_of(std::string_view url) {
  url = without_prefix(url, "https://");
  return std::string(url.substr(0, url.find('/')));
}

// A missing address fails here, before any request is made. The path is simply appended, so it
// brings its own slash.
Result<std::string> endpoint(std::string_view key, std::string_view path) {
  const auto& base = deployment_text(key);
  if (base.empty()) return fail("Microsoft sign-in is off: deployment.json has no {}", key);
  return base + std::string(path);
}

// A pointer to something missing or not text reads as empty.
std::string text_at_pointer(const Json& body, const char* pointer) {
  const Json::json_pointer at(pointer);
  return body.contains(at) ? as_text(body.at(at)) : std::string();
}

bool has_pointer(const Json& body, const char* pointer) { return body.contains(Json::json_pointer(pointer)); }

// Text that is not UTF-8 or not JSON becomes null rather than an error, so an HTML error page
// still reaches the caller with its status.
Json read_json_body(const std::string& body) {
  if (!is_valid_utf8(body)) return nullptr;
  auto parsed = parse_json(body);
  return parsed ? std::move(*parsed) : Json();
}

}  // namespace

// Reads at most 4 MiB: a larger body ends the transfer and reads as null, beside the status.
Result<ServiceReply> send_service_request(HttpRequest request, bool cancellable) {
  if (cancellable) TRY(check_cancelled());
  request.cancellable = cancellable;
  ServiceReply reply;
  std::string body;
  bool too_large = false;
  const auto head = api_agent().stream(request, {.on_head = [&](const HttpHead& head) -> Result<void> {
                                                   // Kept here as well as from the returned head,
                                                   // because a transfer ended by on_body returns none
                                                   // and the reply still needs its status.
                                                   reply.status = head.status;
                                                   return {};
                                                 },
                                                 .on_body = [&](std::string_view piece) -> Result<void> {
                                                   // Tested before the piece is added, so a body of
                                                   // exactly 4,194,304 bytes passes and one byte more
                                                   // does not.
                                                   if (body.size() + piece.size() > kMaxBody) {
                                                     too_large = true;
                                                     return fail("the reply is too large");
                                                   }
                                                   body += piece;
                                                   return {};
                                                 }});
  // The failure that on_body raises for a large body is no failure to the caller; any other one is
  // passed on.
  if (!head && !too_large) return Failure(head.error());
  if (cancellable) TRY(check_cancelled());
  if (head) reply.status = head->status;
  reply.body = too_large ? Json() : read_json_body(body);
  return reply;
}

namespace {

Result<ServiceReply> send(HttpRequest request) { return send_service_request(std::move(request), true); }

bool is_form_safe(char c) { return is_ascii_alphanumeric(c) || contains("!()*-._~", std::string_view(&c, 1)); }

// Works byte by byte: "a b&c" becomes "a+b%26c".
std::string form_escape(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (is_form_safe(c)) {
      escaped += c;
    } else if (c == ' ') {
      escaped += '+';
    } else {
      // The cast matters where char is signed: byte 0xC3 would otherwise be formatted as a
      // negative number instead of "%C3".
      escaped += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  return escaped;
}

// Takes 64 bits because the codes do not fit a signed 32-bit integer. An unknown code gives an
// empty text, which tells the caller to report the HTTP status instead.
std::string xerr_text(std::int64_t code) {
  switch (code) {
    case 2148916227:
      return "this Xbox account is banned";
    case 2148916233:
      return fmt::format("this Microsoft account has no Xbox profile yet - create one on {} first", kXboxHelp);
    case 2148916235:
      return "Xbox Live is not available in your country";
    case 2148916236:
    case 2148916237:
      return fmt::format("this account needs an adult verification on {} first", kXboxHelp);
    case 2148916238:
      return "child account: an adult has to add it to a Microsoft family first";
    default:
      return {};
  }
}

// Missing, not an integer or too large reads as 0; a negative number stays.
std::int64_t expires_in(const Json& login) {
  const auto& value = member(login, "expires_in");
  // Asked first, because an unsigned number also counts as an integer in this JSON library and a
  // huge one would turn negative in the plain conversion.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    return number > static_cast<std::uint64_t>(INT64_MAX) ? 0 : static_cast<std::int64_t>(number);
  }
  return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

// Only a failure of the transport gets the explanation; "cancelled" and a missing address stay as they are.
Result<ServiceReply> explained(Result<ServiceReply> reply, std::string_view prefix) {
  // The prefix ends in a blank, so the text reads "... connection (detail)". Only the text
  // changes; the cause stays for callers that test it.
  if (!reply && reply.error().cause == Cause::kTransport)
    reply.error().text = fmt::format("{}({})", prefix, reply.error().text);
  return reply;
}

// First step of the chain. A 200 without a token is a failure too, since the next step has nothing
// to send.
Result<std::string> xbox_user_token(std::string_view microsoft_token) {
  const auto url = TRY(endpoint("xboxUserAuthUrl", "/user/authenticate"));
  Json properties = Json::object();
  properties["AuthMethod"] = "RPS";
  properties["SiteName"] = host_of(url);
  properties["RpsTicket"] = fmt::format("d={}", microsoft_token);
  Json body = Json::object();
  body["Properties"] = std::move(properties);
  body["RelyingParty"] = kXboxRelyingParty;
  body["TokenType"] = "JWT";
  const auto reply =
      TRY(explained(post_json(url, body), "could not reach Xbox Live - check your internet connection "));
  auto token = text_at_pointer(reply.body, "/Token");
  if (reply.status != 200 || token.empty()) return fail("Xbox Live login failed (HTTP {})", reply.status);
  return token;
}

// The token and the user hash together identify the player to the Minecraft login; the xuid goes
// into the stored account.
struct SecurityToken {
  std::string token;
  std::string user_hash;
  std::string xuid;
};

Result<SecurityToken> xbox_security_token(const std::string& user_token) {
  const auto url = TRY(endpoint("xboxSecurityUrl", "/xsts/authorize"));
  // Needed only for its host, which names the service that the token is meant for. If that address
  // is not set, the step fails before it sends anything.
  const auto services = TRY(endpoint("minecraftServicesUrl", ""));
  Json properties = Json::object();
  properties["SandboxId"] = "RETAIL";
  properties["UserTokens"] = Json::array({user_token});
  Json body = Json::object();
  body["Properties"] = std::move(properties);
  body["RelyingParty"] = fmt::format("rp://{}/", host_of(services));
  body["TokenType"] = "JWT";
  const auto reply =
      TRY(explained(post_json(url, body), "could not reach Xbox Live - check your internet connection "));
  auto token = text_at_pointer(reply.body, "/Token");
  // The first claim must be there, as the hash comes from it; a 200 without it ends in the failure
  // below.
  if (reply.status == 200 && !token.empty() && has_pointer(reply.body, "/DisplayClaims/xui/0")) {
    return SecurityToken{std::move(token), text_at_pointer(reply.body, "/DisplayClaims/xui/0/uhs"),
                         text_at_pointer(reply.body, "/DisplayClaims/xui/0/xid")};
  }
  if (const auto& code = member(reply.body, "XErr"); code.is_number_integer()) {
    // Capped at INT64_MAX, so a huge unsigned code cannot wrap to a negative one; the capped value
    // matches no known code.
    const auto number = code.is_number_unsigned()
                            ? static_cast<std::int64_t>(std::min<std::uint64_t>(code.get<std::uint64_t>(), INT64_MAX))
                            : code.get<std::int64_t>();
    if (auto text = xerr_text(number); !text.empty()) return Failure(Error{std::move(text)});
  }
  return fail("Xbox security login failed (HTTP {})", reply.status);
}

Result<ServiceReply> minecraft_login(const SecurityToken& security) {
  const auto url = TRY(endpoint("minecraftServicesUrl", "/authentication/login_with_xbox"));
  // Hash "12" and token "ab" give "XBL3.0 x=12;ab".
  const Json body = {{"identityToken", fmt::format("XBL3.0 x={};{}", security.user_hash, security.token)}};
  const auto reply =
      TRY(explained(post_json(url, body), "could not reach Minecraft - check your internet connection "));
  // The whole reply is returned, since the caller needs the token and its lifetime.
  if (reply.status == 200 && !text_at_pointer(reply.body, "/access_token").empty()) return reply;
  if (reply.status == 403) {
    return fail("Minecraft did not accept this Microsoft account; check Xbox privacy settings and Minecraft ownership");
  }
  if (reply.status == 429) return fail("too many sign-ins in a short time - wait a minute and try again");
  return fail("Minecraft login failed (HTTP {})", reply.status);
}

}  // namespace

std::int64_t now_in_seconds() { return unix_time_ms() / 1000; }

// All three settings must be present although only the first is returned, because the later steps
// need the others. The error names the first one that is missing.
Result<std::string> sign_in_client_id() {
  for (const auto* key : {"signInClientId", "signInCobrandId", "microsoftAccountUrl"}) {
    if (deployment_text(key).empty()) return fail("Microsoft sign-in is off: deployment.json has no {}", key);
  }
  return deployment_text("signInClientId");
}

// The pairs a=1 and b="x y" become "a=1&b=x+y"; '&' and '=' inside a key or value are escaped, so
// they cannot split a pair.
std::string form_body(const FormPairs& pairs) {
  std::vector<std::string> pieces;
  for (const auto& [key, value] : pairs) pieces.push_back(form_escape(key) + "=" + form_escape(value));
  return join(pieces, "&");
}

Result<ServiceReply> post_token_form(const FormPairs& pairs, bool cancellable) {
  return send_service_request({.method = "POST",
                               .url = TRY(endpoint("microsoftAccountUrl", "/oauth20_token.srf")),
                               .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                               .body = form_body(pairs)},
                              cancellable);
}

Result<ServiceReply> post_json(const std::string& url, const Json& body) {
  return send({.method = "POST",
               .url = url,
               .headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}},
               .body = to_json_text(body)});
}

// Leaves the status to the caller: 404 means no game profile at sign-in, 401 or 403 a refresh in
// valid_session, and 429 a busy service for the capes.
Result<ServiceReply> get_minecraft_profile(std::string_view access_token) {
  return send({.method = "GET",
               .url = TRY(endpoint("minecraftServicesUrl", "/minecraft/profile")),
               .headers = {{"Authorization", fmt::format("Bearer {}", access_token)}}});
}

Result<Account> xbox_to_minecraft_login(std::string_view microsoft_token, std::string_view refresh_token) {
  const auto user_token = TRY(xbox_user_token(microsoft_token));
  const auto security = TRY(xbox_security_token(user_token));
  const auto login = TRY(minecraft_login(security));
  const auto profile = TRY(get_minecraft_profile(text_at_pointer(login.body, "/access_token")));
  // Only 404 has a text of its own; other failed statuses end at the missing id below.
  if (profile.status == 404) {
    return fail(
        "this Microsoft account does not own Minecraft Java Edition (or has not picked a player name yet on {})",
        kOwnershipHelp);
  }
  Account account;
  account.uuid = text_at_pointer(profile.body, "/id");
  if (account.uuid.empty()) return fail("could not read the Minecraft profile");
  account.name = text_at_pointer(profile.body, "/name");
  account.xuid = security.xuid;
  account.access_token = text_at_pointer(login.body, "/access_token");
  // The reply gives a duration, the store keeps a point in time. An unreadable duration counts as
  // 0, so the next valid_session refreshes at once.
  account.expires_at = now_in_seconds() + expires_in(login.body);
  account.refresh_token = refresh_token;
  return account;
}

// valid_session calls this with the session lock held, so callers that come at the same time do
// not each spend the refresh token.
Result<Account> refresh_account(const Account& account) {
  const auto client_id = TRY(sign_in_client_id());
  TRY(check_cancelled());
  // Microsoft may spend the old refresh token as soon as it reads the request, so its reply is read whatever the
  // cancel: dropping it would cost the player the sign-in.
  const auto reply = TRY(post_token_form(
      {{"grant_type", "refresh_token"}, {"client_id", client_id}, {"refresh_token", account.refresh_token}}, false));
  // The refresh token itself was refused, so trying again cannot help and the player must sign in.
  // Other failures below ask for another try.
  if (reply.status == 400 || reply.status == 401) {
    return fail("Sign in again: the Microsoft sign-in of {} has expired", account.name);
  }
  const auto microsoft_token = text_at_pointer(reply.body, "/access_token");
  if (reply.status != 200 || microsoft_token.empty()) {
    auto why = text_at_pointer(reply.body, "/error_description");
    if (why.empty()) why = text_at_pointer(reply.body, "/error");
    if (why.empty()) why = fmt::format("HTTP {}", reply.status);
    return fail("Microsoft is not reachable right now, try again in a moment ({})", why);
  }
  auto refresh_token = text_at_pointer(reply.body, "/refresh_token");
  // A reply without a new refresh token leaves the old one in use.
  if (refresh_token.empty()) refresh_token = account.refresh_token;
  // Microsoft may have spent the old refresh token on this call: keep the new one before the steps that can fail,
  // or a network fault in them would cost the player the sign-in.
  if (refresh_token != account.refresh_token) {
    // The old access token and expiry stay with the new refresh token, so after a failure below
    // the next refresh starts from a token that still works.
    auto kept = account;
    kept.refresh_token = refresh_token;
    TRY(replace_stored_account(kept));
  }
  // A cancel counts again from here, now that the new refresh token is saved.
  TRY(check_cancelled());
  auto renewed = TRY(xbox_to_minecraft_login(microsoft_token, refresh_token));
  // The store replaces by uuid, so a different profile could otherwise overwrite another saved
  // account.
  if (renewed.uuid != account.uuid) return fail("Refreshed account identity does not match");
  // Fails if the account was removed in the meantime, so a refresh does not bring it back.
  TRY(replace_stored_account(renewed));
  return renewed;
}

// Holds the session lock to the end, network requests included: a second caller waits and then
// finds the tokens that the first one stored.
Result<Account> valid_session() {
  const std::lock_guard session(session_lock());
  const auto active = active_account();
  if (!active) return fail("not logged in");
  const auto* account = &*active;
  if (now_in_seconds() >= account->expires_at - kRefreshMargin) return refresh_account(*account);

  // A lambda, so that the memo's lock is released before the profile request and before the memo
  // is written below.
  const auto due = [&] {
    const auto memo = verified_session.lock();
    return !*memo || (*memo)->uuid != account->uuid || elapsed_since((*memo)->at) >= kVerifyEvery;
  }();
  if (!due) return *account;

  const auto profile = get_minecraft_profile(account->access_token);
  if (failed_with(profile, Cause::kTransport)) return *account;  // Offline: the token stays in use.
  // Failures other than transport, such as a cancel, go to the caller.
  TRY(profile);
  if (profile->status == 200 && text_at_pointer(profile->body, "/id") == account->uuid) {
    *verified_session.lock() = Verified{account->uuid, steady_now()};
    return *account;
  }
  // The service refused a token that had not expired by its time, so it is renewed.
  if (profile->status == 401 || profile->status == 403) return refresh_account(*account);
  // Any other answer, such as 429 or 500, says nothing about the token: it stays in use, and with
  // no memo written the next call asks again.
  return *account;
}

}  // namespace mirn
