#pragma once

#include <vector>

#include "base/guarded.h"
#include "core/ui_events.h"

namespace mirn {

/// Installs, once per test program, a sender that keeps what it is given; `take` hands it over.
class UiRecorder {
 public:
  UiRecorder() {
    install_ui_sender([](UiEvent event) { events().lock()->push_back(std::move(event)); });
  }

  std::vector<UiEvent> take() { return std::exchange(*events().lock(), {}); }

  /// The scripts of the `RunScript` events, in order.
  std::vector<std::string> take_scripts() {
    std::vector<std::string> scripts;
    for (auto& event : take()) {
      if (auto* run = std::get_if<RunScript>(&event)) scripts.push_back(std::move(run->script));
    }
    return scripts;
  }

 private:
  static Guarded<std::vector<UiEvent>>& events() {
    static Guarded<std::vector<UiEvent>> recorded;
    return recorded;
  }
};

}  // namespace mirn
