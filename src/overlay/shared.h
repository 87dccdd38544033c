#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/clock.h"

// What the overlay's two threads share: the status thread writes, every tick reads. Each lock is held only for one
// copy or replacement, and never two at once.

namespace mirn {

struct OverlayNote {
  std::string text;
  Instant expiry;
};

/// Notes show for 6 seconds; at most the newest 3 at a time.
inline constexpr auto kNoteLifetime = 6s;
inline constexpr std::size_t kMostNotes = 3;

std::string overlay_status_text();
void set_overlay_status_text(std::string text);

OverlayConfig overlay_settings();
void set_overlay_settings(OverlayConfig settings);

/// Appends the notes with an expiry `kNoteLifetime` after `now`, dropping the oldest beyond `kMostNotes`.
void add_overlay_notes(const std::vector<std::string>& texts, Instant now);
/// The texts of the notes that have not expired at `now`, oldest first.
std::vector<std::string> active_overlay_notes(Instant now);

/// Set by the status thread while the layout file is missing; each tick takes it.
std::atomic<bool>& overlay_layout_reload();

struct OverlaySettingsRead {
  OverlayConfig settings;
  /// Of config.json, in nanoseconds; none when its time could not be read.
  std::optional<std::int64_t> modified;
};

/// The repaired `overlay` of config.json; the defaults, silently, when anything fails. The file is only read, with
/// full sharing, so that the launcher's saves never fail on it.
OverlaySettingsRead load_overlay_settings();

}  // namespace mirn
