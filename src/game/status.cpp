/*
 * Compares each progress report with the last one sent, drops those that come too soon or bring
 * nothing new, and passes the rest to the page.
 */
#include "game/status.h"

#include <mutex>
#include <optional>
#include <string>

#include "core/ui_events.h"
#include "platform/clock.h"

namespace mirn {

namespace {

struct LastStatus {
  std::string stage;
  Instant time;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};

std::mutex throttle_lock;
std::optional<LastStatus> last_status;

bool throttled(std::string_view stage, std::uint64_t done, std::uint64_t total, Instant now) {
  if (!last_status || last_status->stage != stage || done == 0 || total != last_status->total) return false;
  if (done <= last_status->done) return true;
  const auto elapsed = now > last_status->time ? now - last_status->time : Instant::duration{};
  // After 30 of 100, a 31 is dropped 20 ms later but sent after 50 ms; 100 of 100 goes out at
  // once.
  return done < total && elapsed < 50ms;
}

}  // namespace

void emit_status(std::string_view stage, std::uint64_t done, std::uint64_t total) {
  // Held while the event is pushed, so that two threads cannot overtake each other.
  const std::lock_guard lock(throttle_lock);
  const auto now = steady_now();
  if (throttled(stage, done, total, now)) return;
  // Dropped reports are not recorded, so they do not prolong the wait.
  last_status = LastStatus{std::string(stage), now, done, total};
  Json event = Json::object();
  event["stage"] = stage;
  event["done"] = done;
  event["total"] = total;
  emit_page_event("status", event);
}

}  // namespace mirn
