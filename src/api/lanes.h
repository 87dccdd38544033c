#pragma once

#include <functional>
#include <string>

#include "base/result.h"

namespace mirn {

/// Runs `work` once every earlier work of the same lane has ended, on the lane's one worker thread, which starts
/// with the first work and ends when the lane is empty; other lanes run beside it. Works of a lane run in the order
/// of their calls, so callers of one lane must call in a known order (page requests: on the UI thread). Any thread.
/// Fails when no worker could be started; `work` is then dropped.
Result<void> run_in_lane(const std::string& lane, std::function<void()> work);

}  // namespace mirn
