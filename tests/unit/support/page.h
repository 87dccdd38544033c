#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ui_events.h"

namespace mirn {

/// What goes to the UI thread while an instance lives. The first instance in the process installs the one sender;
/// `intercept` may throw, as a broken UI thread would.
class UiEventCapture {
 public:
  UiEventCapture();
  ~UiEventCapture();

  std::function<void(const UiEvent&)> intercept;

  std::vector<UiEvent> events();
  void clear();
  /// The data of each page event of that type, in the order sent.
  std::vector<Json> page_events(std::string_view type);
  /// Waits up to five seconds for the `rpc` reply with that id.
  std::optional<Json> reply(std::int64_t id);
};

/// The log of the test process, opened by the first call. Its whole text so far.
std::string test_log_text();

}  // namespace mirn
