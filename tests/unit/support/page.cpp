/*
 * Records the events that the launcher sends to its UI thread, so that tests can look at them or
 * wait for one. One sender and one store serve the whole process: creating a capture points the
 * store at it and empties the store, and destroying it turns recording off. Queries work on copies
 * taken under the store's lock, so a test may inspect them while other threads go on sending.
 */
#include "support/page.h"

#include <condition_variable>
#include <mutex>

#include "core/files.h"
#include "core/log.h"
#include "platform/crypto.h"
#include "platform/files.h"
#include "support/support.h"

namespace mirn {
namespace {

struct Sink {
  std::mutex mutex;
  std::condition_variable changed;
  UiEventCapture* capture = nullptr;
  std::vector<UiEvent> events;
};

Sink shared_sink;

Sink& sink() {
  static const bool installed = [] {
    install_ui_sender([](UiEvent event) {
      std::function<void(const UiEvent&)> intercept;
      {
        const std::scoped_lock lock(sink().mutex);
        if (!sink().capture) return;
        // The callback is copied here and run once the lock is gone, because it may throw or ask
        // the capture for its events, which takes the same lock.
        intercept = sink().capture->intercept;
        sink().events.push_back(event);
      }
      sink().changed.notify_all();
      if (intercept) intercept(event);
    });
    return true;
  }();
  (void)installed;
  return shared_sink;
}

constexpr std::string_view kEventPrefix = "window.__launcherEvent && window.__launcherEvent(";

}  // namespace

UiEventCapture::UiEventCapture() {
  const std::scoped_lock lock(sink().mutex);
  sink().capture = this;
  sink().events.clear();
}

UiEventCapture::~UiEventCapture() {
  const std::scoped_lock lock(sink().mutex);
  sink().capture = nullptr;
}

std::vector<UiEvent> UiEventCapture::events() {
  const std::scoped_lock lock(sink().mutex);
  return sink().events;
}

void UiEventCapture::clear() {
  const std::scoped_lock lock(sink().mutex);
  sink().events.clear();
}

std::vector<Json> UiEventCapture::page_events(std::string_view type) {
  std::vector<Json> found;
  for (const auto& event : events()) {
    const auto* script = std::get_if<RunScript>(&event);
    if (!script || !script->script.starts_with(kEventPrefix)) continue;
    auto text = std::string_view(script->script).substr(kEventPrefix.size());
    // Drops the closing parenthesis of the call, so that ({"type":"rpc"}) without its prefix
    // leaves {"type":"rpc"}.
    text.remove_suffix(1);
    const auto value = json(text);
    if (value["type"] == type) found.push_back(value["data"]);
  }
  return found;
}

std::optional<Json> UiEventCapture::reply(std::int64_t id) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    // Counted before the scan: an event that arrives between the scan and the wait makes the store
    // larger than this, so the wait ends at once.
    const auto seen = events().size();
    for (const auto& data : page_events("rpc")) {
      if (data["id"] == id) return data;
    }
    std::unique_lock lock(sink().mutex);
    if (!sink().changed.wait_until(lock, deadline, [&] { return sink().events.size() > seen; })) return std::nullopt;
  }
}

std::string test_log_text() {
  static const Path file = [] {
    auto path = must(platform::temp_directory().child("mirn-test-log-" + to_hex(platform::random_bytes(8)) + ".log"));
    open_log_file(path);
    return path;
  }();
  return read_file(file).value_or("");
}

}  // namespace mirn
