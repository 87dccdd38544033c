#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/guarded.h"
#include "base/json.h"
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

  /// The page events among them, {type, data}, in order.
  std::vector<std::pair<std::string, Json>> take_page_events() {
    const std::string_view prefix = "window.__launcherEvent && window.__launcherEvent(";
    std::vector<std::pair<std::string, Json>> found;
    for (const auto& script : take_scripts()) {
      if (!std::string_view(script).starts_with(prefix)) continue;
      auto event = parse_json(std::string_view(script).substr(prefix.size(), script.size() - prefix.size() - 1));
      if (event) found.emplace_back(text_at(*event, "type"), member(*event, "data"));
    }
    return found;
  }

  /// The data of the page events of one type, in order; the others are dropped.
  std::vector<Json> take_page_events(std::string_view type) {
    std::vector<Json> found;
    for (auto& [name, data] : take_page_events()) {
      if (name == type) found.push_back(std::move(data));
    }
    return found;
  }

 private:
  static Guarded<std::vector<UiEvent>>& events() {
    static Guarded<std::vector<UiEvent>> recorded;
    return recorded;
  }
};

}  // namespace mirn
