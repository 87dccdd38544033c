/*
 * Runs one Microsoft sign-in from the window to the stored account. begin_sign_in makes a run the
 * latest, and the worker in sign_in_with_microsoft then waits for the redirect, exchanges its code
 * for tokens, trades those for a Minecraft account and stores it. A cancel comes from another
 * thread and meets the worker in latest_run, whose lock orders the two around opening the window
 * and storing the account. The outcome goes to the page as a `login` event.
 */
#include "accounts/microsoft_sign_in.h"

#include <future>

#include "accounts/account_store.h"
#include "accounts/minecraft_session.h"
#include "base/encoding.h"
#include "base/guarded.h"
#include "base/text.h"
#include "config/settings_changes.h"
#include "core/cancel.h"
#include "core/deployment.h"
#include "core/diagnostics.h"
#include "core/redaction.h"
#include "core/ui_events.h"
#include "platform/crypto.h"

namespace mirn {
namespace {

// Also the mark of a cancel: report_failure compares the error's text with it, so every cancelled
// path must fail with exactly this text.
constexpr std::string_view kCancelled = "Microsoft sign-in was cancelled";
constexpr std::string_view kTooLate = "too late to cancel: the Microsoft account was already added";

// The latest sign-in, which a cancel ends until its account is stored. Its token cuts the steps short, but the check
// before storing, under this lock, decides: a cancel is either ahead of the store or too late.
struct SignInRun {
  CancelToken token;
  // Set under the same lock as the store itself; from then on cancel_sign_in refuses.
  bool stored = false;
};

Guarded<SignInRun> latest_run;

// The caller has checked that `c` is a hex digit. Setting bit 0x20 lowers a letter: 'F' (0x46)
// becomes 'f' (0x66), which gives 15.
int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

Result<std::string> wait_for_redirect(const std::string& url, const CancelToken& token) {
  // Taken before the window is asked for, so that no result can come before something waits for
  // it.
  auto result = expect_sign_in_result();
  {
    // Under the lock a cancel's own result reaches the UI thread after the window, which it then closes.
    const auto run = latest_run.lock();
    if (token.is_cancelled()) return fail("{}", kCancelled);
    send_ui_command(OpenSignInWindow{url});
  }
  try {
    // Blocks until the window or a cancel delivers a result. A promise dropped without one throws,
    // and that counts as a cancel.
    return result.get().redirect;
  } catch (const std::future_error&) {
    return fail("{}", kCancelled);
  }
}

// Sets `refresh_token` only on success, and leaves it empty if the reply carries none.
Result<std::string> exchange_code(const std::string& client_id, const std::string& code, std::string& refresh_token) {
  const auto reply = TRY(post_token_form({{"client_id", client_id},
                                          {"code", code},
                                          {"grant_type", "authorization_code"},
                                          {"redirect_uri", sign_in_redirect_url()}}));
  auto token = as_text(member(reply.body, "access_token"));
  if (reply.status == 200 && !token.empty()) {
    refresh_token = as_text(member(reply.body, "refresh_token"));
    return token;
  }
  auto why = as_text(member(reply.body, "error_description"));
  if (why.empty()) why = as_text(member(reply.body, "error"));
  return fail("Microsoft token exchange failed (HTTP {}): {}", reply.status, why);
}

Result<Account> sign_in_steps(const CancelToken& token) {
  const auto client_id = TRY(sign_in_client_id());
  const auto state = new_sign_in_state();
  const auto redirect = TRY(wait_for_redirect(TRY(authorize_url(state)), token));
  const auto code = TRY(code_of_redirect(redirect, state));
  std::string refresh_token;
  const auto microsoft_token = TRY(exchange_code(client_id, code, refresh_token));
  auto account = TRY(xbox_to_minecraft_login(microsoft_token, refresh_token));
  {
    // Taken only now, after the window and the network steps, so a player who takes long to sign
    // in holds up no session check. The order is session lock, run lock, then the accounts lock
    // inside set_active_account.
    const std::lock_guard session(session_lock());
    const auto run = latest_run.lock();
    if (token.is_cancelled()) return fail("{}", kCancelled);
    TRY(set_active_account(account));
    // Reached only when the store succeeded; after a failed one a cancel is still accepted.
    run->stored = true;
  }
  return account;
}

Result<Account> sign_in(const CancelToken& token) {
  const CancelScope scope(token);
  auto account = sign_in_steps(token);
  // A step that a cancel cut short fails with a text of its own; the page hears of the cancel.
  if (!account && token.is_cancelled()) return fail("{}", kCancelled);
  return account;
}

// A cancel is reported by a flag without an error text, so the page can tell it from a failure.
void report_failure(const Error& error) {
  if (error.text == kCancelled) {
    emit_page_event("login", {{"ok", false}, {"cancelled", true}});
    return;
  }
  emit_page_event(
      "login",
      {{"ok", false}, {"error", redact_secrets(error.text)}, {"diagnostic", to_value(build_diagnostic(error.text))}});
}

}  // namespace

std::string sign_in_redirect_url() { return deployment_text("microsoftAccountUrl") + "/oauth20_desktop.srf"; }

std::string new_sign_in_state() {
  // 24 is a multiple of 3, so the Base64 has no '=' at its end; another length would bring
  // padding, which the loop below does not replace.
  auto state = encode_base64(platform::random_bytes(24));
  for (auto& c : state) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return state;
}

Result<std::string> authorize_url(std::string_view state) {
  const auto client_id = TRY(sign_in_client_id());
  const std::pair<std::string_view, std::string> pairs[] = {
      {"client_id", client_id},
      {"response_type", "code"},
      {"redirect_uri", sign_in_redirect_url()},
      {"scope", "XboxLive.signin offline_access"},
      {"cobrandid", deployment_text("signInCobrandId")},
      {"prompt", "select_account"},
      {"state", std::string(state)},
  };
  std::vector<std::string> pieces;
  // Only the values are escaped, as the keys are plain names. The scope, for one, holds a blank.
  for (const auto& [key, value] : pairs) pieces.push_back(fmt::format("{}={}", key, url_encode_component(value)));
  return fmt::format("{}/oauth20_authorize.srf?{}", deployment_text("microsoftAccountUrl"), join(pieces, "&"));
}

std::string percent_decode(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '+') {
      // A '%' without two hex digits after it falls through to the last branch, so "100%" and "%4"
      // stay as they are.
      bytes += ' ';
    } else if (c == '%' && at + 2 < text.size() && is_hex_digit(text[at + 1]) && is_hex_digit(text[at + 2])) {
      bytes += static_cast<char>(hex_value(text[at + 1]) * 16 + hex_value(text[at + 2]));
      at += 2;
    } else {
      bytes += c;
    }
  }
  // Checked only once all bytes are together, because one character may span several escapes:
  // "%C3%A9" is a single letter.
  return to_valid_utf8(bytes);
}

std::optional<std::string> query_value(std::string_view address, std::string_view key) {
  const auto question = address.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  auto query = address.substr(question + 1);
  query = query.substr(0, query.find('#'));
  // Split before decoding, so an escaped '&' stays inside its value: "a=1%262&b=3" gives "1&2" for
  // "a".
  for (const auto piece : split(query, '&')) {
    const auto equals = piece.find('=');
    const auto name = piece.substr(0, equals);
    if (percent_decode(name) != key) continue;
    return equals == std::string_view::npos ? std::string() : percent_decode(piece.substr(equals + 1));
  }
  return std::nullopt;
}

Result<std::string> code_of_redirect(std::string_view address, std::string_view state) {
  // Comes first, so neither a code nor an error text is taken from a redirect that answers another
  // request.
  if (query_value(address, "state").value_or("") != state) return fail("Microsoft sign-in state did not match");
  auto code = query_value(address, "code").value_or("");
  if (!code.empty()) return code;
  auto why = query_value(address, "error_description").value_or("");
  if (why.empty()) why = query_value(address, "error").value_or("");
  if (why.empty()) why = "no authorization code was returned";
  return fail("Microsoft sign-in failed: {}", why);
}

CancelToken begin_sign_in() {
  const auto run = latest_run.lock();
  // The old run is about to be overwritten, and with it the handle that could cancel it.
  run->token.cancel();
  *run = SignInRun{};
  return run->token;
}

bool sign_in_with_microsoft(const CancelToken& token, const std::function<void()>& after_stored) {
  const auto account = sign_in(token);
  if (!account) {
    report_failure(account.error());
    return false;
  }
  if (after_stored) after_stored();
  // Once the account is stored the sign-in has succeeded, whatever the settings do.
  std::ignore = set_launch_mode_direct();
  emit_page_event("login", {{"ok", true}, {"name", account->name}, {"uuid", account->uuid}});
  return true;
}

// Cancelling the token does not wake a worker that waits for the redirect; the result sent to the
// UI thread does. Both happen under the lock, so the account cannot be stored in between.
Result<void> cancel_sign_in() {
  const auto run = latest_run.lock();
  if (run->stored) return fail("{}", kTooLate);
  run->token.cancel();
  send_ui_command(SignInResult{fail("{}", kCancelled)});
  return {};
}

}  // namespace mirn
