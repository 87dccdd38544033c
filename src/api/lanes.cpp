#include "api/lanes.h"

#include <deque>
#include <mutex>
#include <unordered_map>

#include "core/threads.h"

namespace mirn {
namespace {

struct Lanes {
  std::mutex mutex;
  /// A lane is here for as long as its worker runs, so a work that arrives meanwhile joins its queue.
  std::unordered_map<std::string, std::deque<std::function<void()>>> waiting;
};

Lanes& lanes() {
  static Lanes instance;
  return instance;
}

void drain_lane(const std::string& lane) {
  auto& all = lanes();
  for (;;) {
    std::function<void()> work;
    {
      const std::scoped_lock lock(all.mutex);
      auto& queue = all.waiting.at(lane);
      if (queue.empty()) {
        all.waiting.erase(lane);
        return;
      }
      work = std::move(queue.front());
      queue.pop_front();
    }
    // One work that throws must not strand the ones behind it.
    run_guarded(work);
  }
}

}  // namespace

Result<void> run_in_lane(const std::string& lane, std::function<void()> work) {
  auto& all = lanes();
  const std::scoped_lock lock(all.mutex);
  const auto [queue, fresh] = all.waiting.try_emplace(lane);
  queue->second.push_back(std::move(work));
  if (!fresh) return {};
  auto started = start_detached([lane] { drain_lane(lane); });
  if (!started) all.waiting.erase(queue);
  return started;
}

}  // namespace mirn
