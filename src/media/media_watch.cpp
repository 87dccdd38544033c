/*
 * Finds new recordings and videos by comparing sets of names taken some seconds apart.
 * `watch_media_folders` holds the last set, takes a new one with `media_fingerprint` and hands
 * both to `report_new_media`, which sends one event with the counts.
 */
#include "media/media_watch.h"

#include "base/text.h"
#include "core/ui_events.h"
#include "media/media_files.h"
#include "media/media_folders.h"
#include "platform/clock.h"

namespace mirn {

std::set<std::string> media_fingerprint() {
  std::set<std::string> names;
  for (const auto& game : game_folders()) {
    for (const auto& folder : {media_dir(game.dir, "r"), media_dir(game.dir, "c"), frames_dir(game.dir)}) {
      // A listing of its own: entries() of a temporary would end with it before the loop.
      const FolderListing listing(folder, {});
      for (const auto& entry : listing.entries()) {
        const auto name = to_valid_utf8(entry.name);
        if ((name.size() > 5 && name.ends_with(".zclip")) || (name.size() > 3 && name.ends_with(".mp4")))
          names.insert(fmt::format("{}/{}", game.id, name));
      }
    }
  }
  return names;
}

// Deleted files cause no event, because only the names in `now` are looked at.
bool report_new_media(const std::set<std::string>& before, const std::set<std::string>& now) {
  std::int64_t replays = 0;
  std::int64_t frames = 0;
  for (const auto& name : now) {
    if (before.contains(name)) continue;
    ++(name.ends_with(".zclip") ? replays : frames);
  }
  if (replays + frames == 0) return false;
  emit_page_event("replays", {{"replays", replays}, {"frames", frames}});
  return true;
}

void watch_media_folders() {
  // Files that exist at the start belong to the first baseline and are not reported.
  auto baseline = media_fingerprint();
  for (;;) {
    sleep_for(4s);
    auto now = media_fingerprint();
    report_new_media(baseline, now);
    // The baseline moves on after each look, so a file that stays is reported once.
    baseline = std::move(now);
  }
}

}  // namespace mirn
