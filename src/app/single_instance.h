#pragma once

// Only one launcher runs: a second start of the same version raises the first, and a start of another version asks
// the running one to close. The mutexes are held until the process ends.

namespace mirn {

enum class Instance {
  kAlone,
  kSameVersionRuns,     ///< Its window has been raised; this process should end.
  kOtherVersionClosed,  ///< It ended after the close request.
  kOtherVersionStays,   ///< It still runs after 8 s, so both go on side by side.
};

Instance claim_single_instance();

/// Whether a launcher of any version runs now. Takes nothing.
bool another_launcher_runs();

}  // namespace mirn
