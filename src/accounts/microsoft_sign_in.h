#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "core/cancel.h"

// Signing in with a Microsoft account in a window of its own. The worker asks the UI thread for the window, waits
// for the redirect address, and turns the code into a stored, active Minecraft account.

namespace mirn {

/// The desktop redirect page of the Microsoft account host, which carries the code back.
std::string sign_in_redirect_url();

/// 24 strong random bytes as URL-safe Base64 without padding: 32 characters.
std::string new_sign_in_state();

/// The authorize endpoint with the client, cobrand and state, each value escaped. Fails while sign-in is off.
Result<std::string> authorize_url(std::string_view state);

/// '+' to a blank and "%XX" to its byte; any other '%' stays. Invalid UTF-8 becomes U+FFFD.
std::string percent_decode(std::string_view text);

/// The decoded value of `key` in the address's query, before any '#'; the first of several counts. Nothing when absent.
std::optional<std::string> query_value(std::string_view address, std::string_view key);

/// The authorization code of a redirect, checked against the state that was sent.
Result<std::string> code_of_redirect(std::string_view address, std::string_view state);

/// Makes a new sign-in the latest, the one that a cancel ends, and gives its token; the one before it is cancelled.
/// Called on the start's request thread, before the worker starts. A cancel that the page sent after the start must
/// run after this, or it ends the sign-in before: the two requests share a lane.
CancelToken begin_sign_in();

/// The worker: runs on its own thread until the one `login` page event that reports the outcome. True when an
/// account was signed in. `after_stored` runs once the new account is stored and active, before the page hears of
/// it: there the caller drops what belonged to the account before.
bool sign_in_with_microsoft(const CancelToken& token, const std::function<void()>& after_stored = {});

/// Ends the latest sign-in as cancelled, with nothing stored, and closes its window through the UI thread. Fails with
/// "too late to cancel: the Microsoft account was already added" once that sign-in has stored its account.
Result<void> cancel_sign_in();

}  // namespace mirn
