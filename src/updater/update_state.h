#pragma once

#include <atomic>
#include <optional>

#include "base/json.h"
#include "base/path.h"
#include "base/result.h"

// The last update state, told to the page as the `update` event, and the flags that keep update checks apart and away
// from a rollback. Any thread; the store's lock is held only for single reads and writes, never together with the
// settings lock.

namespace mirn {

/// Set around the first background check after start-up, so that its download opens the page's update screen.
std::atomic<bool>& startup_check_flag();

/// Replaces the stored state whole, then sends it to the page.
void emit_update_event(const Json& state);

/// The stored state ("idle" before the first), with the own version as `current` and the channel setting.
Json update_state();

/// False when a check already runs, a rollback runs or has put the kept version in place, or an update was staged in
/// this run; otherwise marks a check as running.
bool begin_update_check();
void end_update_check();

/// Marks a rollback as running. Fails with "wait until the update check or download has ended" while a check runs,
/// or "the launcher is already going back". `done` tells that the kept version is in place: no check of this run may
/// stage an update beside it.
Result<void> begin_rollback();
void end_rollback(bool done);

/// Remembers that this run staged an update for `exe`, which ends all later checks of the run.
void mark_update_staged(const Path& exe);

}  // namespace mirn
