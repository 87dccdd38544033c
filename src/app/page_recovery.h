#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/window.h"

// What a window of ours does when the process behind its page fails. The frameless window's buttons are in the page,
// so a page that cannot come back must leave a window that the system can close.

namespace mirn {

enum class PageRecovery {
  kReload,       ///< Load the page again and tell the player once it is back.
  kNativeFrame,  ///< Tell the player in a native message and give the window the system's frame.
  kLogOnly,      ///< The window has its frame and the player their message already.
};

/// Remembers a window's last failure. Main thread only.
class PageFailures {
 public:
  /// A failure within a minute of the one before, or of the browser itself, is not loaded again: it would only fail
  /// once more, and again after that. The frame is for good, so every failure after it is only logged.
  PageRecovery next(platform::PageFailure failure, Instant now);

 private:
  std::optional<Instant> last_;
  bool framed_ = false;
};

/// The line for the launcher's log.
std::string page_failure_line(platform::PageFailure failure, PageRecovery recovery);

/// The native message when the page cannot come back, in the launcher's language.
std::string page_lost_message(bool german);

/// The toast once a page has been loaded again; the page shows its German.
inline constexpr std::string_view kPageReloadedText = "The page stopped unexpectedly and was loaded again.";

}  // namespace mirn
