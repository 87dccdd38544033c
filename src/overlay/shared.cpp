/*
 * Holds the process-wide state of the overlay: status text, settings, notes and a reload flag.
 * Plain values are copied in and out under their own lock, so a reader never holds a reference
 * into shared data, while the notes are edited in place under theirs.
 */
#include "overlay/shared.h"

#include <algorithm>
#include <mutex>

#include "config/overlay_settings.h"
#include "config/settings_store.h"
#include "platform/files.h"

namespace mirn {
namespace {

template <class T>
struct Guarded {
  std::mutex lock;
  T value{};

  T get() {
    const std::lock_guard hold(lock);
    return value;
  }
  void set(T next) {
    const std::lock_guard hold(lock);
    value = std::move(next);
  }
};

Guarded<std::string>& status_text() {
  // A function-local static is constructed on first use, and the language makes that thread-safe.
  static Guarded<std::string> shared;
  return shared;
}

Guarded<OverlayConfig>& settings() {
  static Guarded<OverlayConfig> shared;
  return shared;
}

Guarded<std::vector<OverlayNote>>& notes() {
  static Guarded<std::vector<OverlayNote>> shared;
  return shared;
}

}  // namespace

std::string overlay_status_text() { return status_text().get(); }
void set_overlay_status_text(std::string text) { status_text().set(std::move(text)); }

OverlayConfig overlay_settings() { return settings().get(); }
void set_overlay_settings(OverlayConfig next) { settings().set(std::move(next)); }

void add_overlay_notes(const std::vector<std::string>& texts, Instant now) {
  auto& shared = notes();
  // Held across the whole batch; separate `get` and `set` calls could lose notes added in between.
  const std::lock_guard hold(shared.lock);
  for (const auto& text : texts) {
    shared.value.push_back({text, now + kNoteLifetime});
    // Trimmed after each addition, so a batch of five leaves its last three.
    if (shared.value.size() > kMostNotes) shared.value.erase(shared.value.begin());
  }
}

std::vector<std::string> active_overlay_notes(Instant now) {
  auto& shared = notes();
  const std::lock_guard hold(shared.lock);
  std::vector<std::string> texts;
  for (const auto& note : shared.value) {
    // Expired notes are only filtered out here; later additions push them from the list.
    if (note.expiry > now) texts.push_back(note.text);
  }
  return texts;
}

std::atomic<bool>& overlay_layout_reload() {
  static std::atomic<bool> flag{false};
  return flag;
}

OverlaySettingsRead load_overlay_settings() {
  const auto path = config_path();
  // Taken before the contents are read: if the file is saved in between, the older time still
  // differs from the file's.
  const auto info = platform::file_info(path);
  return {overlay_settings_from_file(path), info ? std::optional(info->modified_ns) : std::nullopt};
}

}  // namespace mirn
