#pragma once

#include "platform/subprocess.h"
#include "support/support.h"

namespace mirn {

/// Makes a named pipe at `path`, whose reader waits there until the test opens it for writing. False on Windows and
/// where the system has no `mkfifo`: a test that needs one skips.
inline bool make_named_pipe(const Path& path) {
#ifdef _WIN32
  // Wine finds the host's mkfifo through its drive of the root folder, but a Windows program's open of the pipe
  // waits for ever.
  static_cast<void>(path);
  return false;
#else
  const Path mkfifo("/usr/bin/mkfifo");
  if (!is_file(mkfifo)) return false;
  auto made = must(platform::spawn({.program = mkfifo, .arguments = {path.text()}}));
  return made.process->wait() == 0;
#endif
}

}  // namespace mirn
