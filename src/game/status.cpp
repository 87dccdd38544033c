#include "game/status.h"

#include <mutex>
#include <string>

#include "core/ui_events.h"
#include "platform/clock.h"

namespace mirn {
namespace {

struct LastStatus {
  std::string stage;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  Instant at;
  bool sent = false;
};

}  // namespace

void emit_status(std::string_view stage, std::uint64_t done, std::uint64_t total) {
  static std::mutex lock;
  static LastStatus last;
  {
    const std::scoped_lock held(lock);
    if (last.sent && done >= 1 && last.stage == stage && last.total == total) {
      if (done <= last.done) return;
      if (done < total && elapsed_since(last.at) < 50ms) return;
    }
    last = {std::string(stage), done, total, steady_now(), true};
  }
  emit_page_event("status", Json{{"stage", stage}, {"done", done}, {"total", total}});
}

}  // namespace mirn
