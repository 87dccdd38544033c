#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "base/json.h"
#include "base/path.h"

// Between a running recorder and the in-game client mod: the state file that says a recorder runs, and the request
// file that asks for a save.

namespace mirn {

/// Thread body of one recording: refreshes the state file every 4 s while the encoder runs, and starts a save for
/// each request file. Ends at `stop`, or when the recorder has gone or its encoder has ended, with the state file
/// marked inactive.
void ir_controller_loop(const std::string& profile, std::uint64_t serial,
                        const std::shared_ptr<std::atomic<bool>>& stop);

/// Joins the last seconds of the ring around the request's time into a Frame of the profile; gives the Frame's name.
/// Blocks for up to 5 s while the segments after that moment are written.
Result<std::string> ir_save(const std::string& profile, const Json& request);

/// A Frame name for `base` that no file of the frames folder and no other save of this process holds; it stays
/// taken until the object goes, by which time the Frame's own files hold it.
class [[nodiscard]] ReservedFrameName {
 public:
  ReservedFrameName(const Path& frames, const std::string& base);
  ReservedFrameName(const ReservedFrameName&) = delete;
  ReservedFrameName& operator=(const ReservedFrameName&) = delete;
  ~ReservedFrameName();

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace mirn
