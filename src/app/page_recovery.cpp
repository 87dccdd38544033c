#include "app/page_recovery.h"

#include <fmt/format.h>

namespace mirn {
namespace {

constexpr auto kAgainWithin = 60s;

std::string_view what_failed(platform::PageFailure failure) {
  switch (failure) {
    case platform::PageFailure::kEnded:
      return "the page's process ended";
    case platform::PageFailure::kUnresponsive:
      return "the page's process stopped answering and was ended";
    case platform::PageFailure::kHostEnded:
      return "the browser behind the page ended";
  }
  return "the page failed";
}

std::string_view what_follows(PageRecovery recovery) {
  switch (recovery) {
    case PageRecovery::kReload:
      return "loading it again";
    case PageRecovery::kNativeFrame:
      return "giving the window its system frame, so that it can be closed";
    case PageRecovery::kLogOnly:
      return "the window has its system frame already";
  }
  return "";
}

}  // namespace

PageRecovery PageFailures::next(platform::PageFailure failure, Instant now) {
  if (framed_) return PageRecovery::kLogOnly;
  const bool again = last_ && now - *last_ < kAgainWithin;
  last_ = now;
  if (!again && failure != platform::PageFailure::kHostEnded) return PageRecovery::kReload;
  framed_ = true;
  return PageRecovery::kNativeFrame;
}

std::string page_failure_line(platform::PageFailure failure, PageRecovery recovery) {
  return fmt::format("page: {} - {}", what_failed(failure), what_follows(recovery));
}

std::string page_lost_message(bool german) {
  if (german) {
    return "Die Seite von Mirn Client funktioniert nicht mehr.\n\n"
           "Das Fenster hat jetzt einen normalen Rahmen, damit du es schließen kannst. Starte Mirn Client danach neu; "
           "ein laufendes Spiel läuft weiter.";
  }
  return "Mirn Client's page has stopped working.\n\n"
         "The window now has a normal frame so that you can close it. Start Mirn Client again afterwards; a running "
         "game keeps running.";
}

}  // namespace mirn
