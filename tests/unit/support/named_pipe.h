#pragma once

#include "platform/subprocess.h"
#include "support/support.h"

namespace mirn {

/// Makes a named pipe at `path`, whose reader waits there until the test opens it for writing. False where the
/// system has no `mkfifo` (Windows, Wine): a test that needs one skips.
inline bool make_named_pipe(const Path& path) {
  const Path mkfifo("/usr/bin/mkfifo");
  if (!is_file(mkfifo)) return false;
  auto made = must(platform::spawn({.program = mkfifo, .arguments = {path.text()}}));
  return made.process->wait() == 0;
}

}  // namespace mirn
