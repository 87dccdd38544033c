#pragma once

#include <functional>
#include <string_view>
#include <thread>

#include "base/result.h"

namespace mirn {

/// Hears of every exception that escapes a thread or a request. Start-up sets it before other threads exist.
void set_failure_hook(void (*hook)(std::string_view description));

/// Runs `body`; false when an exception escaped it and went to the failure hook.
bool run_guarded(const std::function<void()>& body);

/// The one function that starts a thread. The body runs guarded; dropping the result waits for it.
Result<std::jthread> start_thread(std::function<void()> body);

/// A thread that nobody waits for. It ends with the process.
Result<void> start_detached(std::function<void()> body);

/// `start_detached` for callers that can do nothing about a refusal, which goes to the failure hook.
void run_in_background(std::function<void()> body);

/// Calls `work` with each index below `count` on up to `workers` threads, which share the caller's cancel token.
/// Returns when all have ended. The first failure stops the handing out of indexes and is the result.
Result<void> run_parallel(std::size_t count, std::size_t workers, const std::function<Result<void>(std::size_t)>& work);

}  // namespace mirn
