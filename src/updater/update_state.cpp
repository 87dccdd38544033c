#include "updater/update_state.h"

#include <mutex>

#include "config/settings_store.h"
#include "core/ui_events.h"
#include "core/version.h"

namespace mirn {
namespace {

struct UpdaterStore {
  std::mutex lock;
  Json state = Json::object();
  bool running = false;
  // A rollback replaces the executable through `{exe}.new`, the file that a download streams into.
  bool rolling_back = false;
  bool rolled_back = false;
  std::optional<Path> staged;
};

UpdaterStore& store() {
  static UpdaterStore instance;
  return instance;
}

}  // namespace

std::atomic<bool>& startup_check_flag() {
  static std::atomic<bool> flag{false};
  return flag;
}

void emit_update_event(const Json& state) {
  {
    auto& cell = store();
    const std::lock_guard guard(cell.lock);
    cell.state = state;
  }
  emit_page_event("update", state);
}

Json update_state() {
  Json state;
  {
    auto& cell = store();
    const std::lock_guard guard(cell.lock);
    state = cell.state;
  }
  if (!state.is_object()) state = Json::object();
  if (!state.contains("state")) state["state"] = "idle";
  state["current"] = launcher_version();
  std::string channel;
  {
    const auto settings = lock_settings();
    channel = settings->update_channel;
  }
  state["channel"] = channel;
  return state;
}

bool begin_update_check() {
  auto& cell = store();
  const std::lock_guard guard(cell.lock);
  if (cell.running || cell.staged || cell.rolling_back || cell.rolled_back) return false;
  cell.running = true;
  return true;
}

void end_update_check() {
  auto& cell = store();
  const std::lock_guard guard(cell.lock);
  cell.running = false;
}

Result<void> begin_rollback() {
  auto& cell = store();
  const std::lock_guard guard(cell.lock);
  if (cell.running) return fail("wait until the update check or download has ended");
  if (cell.rolling_back) return fail("the launcher is already going back");
  cell.rolling_back = true;
  return {};
}

void end_rollback(bool done) {
  auto& cell = store();
  const std::lock_guard guard(cell.lock);
  cell.rolling_back = false;
  cell.rolled_back = cell.rolled_back || done;
}

void mark_update_staged(const Path& exe) {
  auto& cell = store();
  const std::lock_guard guard(cell.lock);
  cell.staged = exe;
}

}  // namespace mirn
