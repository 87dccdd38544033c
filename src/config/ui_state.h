#pragma once

#include "base/json.h"
#include "base/path.h"

// ui-state.json: the page's own preferences from its local storage, kept by the launcher so that they outlive the
// webview's storage. The page sends them debounced; the UI server hands them back before the page's scripts run.

namespace mirn {

/// `data_dir`/ui-state.json. Creates nothing.
Path ui_state_path();

/// Replaces the file with the entries of `value` that are the launcher's own and hold a text of at most 64 KiB,
/// in their order; nothing of the old file is kept. Gives true. Fails when `value` is no object or the file cannot
/// be written. Any thread; overlapping saves take turns.
Result<Json> save_ui_state(const Json& value);

/// The page's language as last saved: true for German, false for English, the page's own default. Any thread.
bool ui_language_is_german();

}  // namespace mirn
