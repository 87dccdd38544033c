/*
 * Keeps one steady-clock reading, taken once per process, as the origin for start-up timing.
 */
#include "core/process_start.h"

#include <mutex>

namespace mirn {
namespace {

std::once_flag marked;
Instant start_instant;

}  // namespace

void mark_process_start() {
  std::call_once(marked, [] { start_instant = steady_now(); });
}

Instant process_start_instant() { return start_instant; }

}  // namespace mirn
