#pragma once

// The markers that let a start skip checking a whole Java runtime or asset index. Dropping them makes the next
// start look at every file of those again.

namespace mirn {

/// Deletes the `.complete` marker of every managed Java runtime and every asset index marker. Failures are ignored.
void forget_install_markers();

}  // namespace mirn
