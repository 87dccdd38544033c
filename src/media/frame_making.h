#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/path.h"

// New Frames from a replay's video or a part of a Frame, and new covers, through the external video encoder. Each
// request waits for its encoder runs; a make that fails leaves no file of the new Frame behind.

namespace mirn {

/// Keeps a Frame name to one writer until it is dropped, so that makes running at once never choose the same one.
class [[nodiscard]] FrameNameReservation {
 public:
  /// The wanted name cleaned (at most 80 characters of ASCII letters, digits, '-' and '_'), then with "-2", "-3"...
  /// until neither its .mp4 nor its .json exists in `folder` and no other reservation holds it.
  FrameNameReservation(const Path& folder, std::string_view wanted);
  FrameNameReservation(const FrameNameReservation&) = delete;
  FrameNameReservation& operator=(const FrameNameReservation&) = delete;
  ~FrameNameReservation();

  const std::string& name() const { return name_; }

 private:
  std::string key_;
  std::string name_;
};

/// One picture of the video at `seconds`, 640 pixels wide, replacing `picture` only once the encoder has made one
/// and in the turn of the side file beside it. Fails with the encoder's errors, when the video has no picture at that
/// time, or with "{video} is gone" once the video has been deleted.
Result<void> make_thumbnail(const Path& video, double seconds, const Path& picture);

/// {id} of a new Frame made from the replay's MP4 (copied) or AVI (encoded).
Result<Json> replay_to_frame(std::string_view replay_id);
/// {id, frames}: a new Frame holding the part from `start` to `end` of the Frame.
Result<Json> cut_frame(std::string_view id, double start, double end, std::string_view title, double cover);
/// The new frames list after the Frame got a cover from `seconds`.
Result<Json> set_frame_cover(std::string_view id, double seconds);

}  // namespace mirn
