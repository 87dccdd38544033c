#pragma once

#include <string>

namespace mirn {

/// The script that the page runs before its own, which copies every text of ui-state.json into local storage where
/// it differs and then sets `window.__uiStateLoaded`. A missing or unusable file gives an empty state. Built anew on
/// every call; never fails. Any thread.
std::string ui_state_script();

}  // namespace mirn
