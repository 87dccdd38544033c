#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/environment.h"
#include "platform/files.h"

namespace mirn::platform {
namespace {

// Every holder keeps a shared lock on the file; the system drops it however the process ends.
Path lock_file(std::string_view name, std::string_view suffix) {
  auto folder = environment_variable("XDG_RUNTIME_DIR").value_or("");
  if (folder.empty()) folder = temp_directory().text();
  std::string file = "mirn-";
  for (const char c : name) file += c == '\\' || c == '/' ? '_' : c;
  return Path(folder + '/' + file + std::string(suffix));
}

Handle open_lock(std::string_view name, std::string_view suffix, int create = O_CREAT) {
  return Handle(open(lock_file(name, suffix).text().c_str(), O_RDWR | create | O_CLOEXEC, 0600));
}

bool is_held(const Handle& file) {
  const int fd = static_cast<int>(file.value());
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    flock(fd, LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

// Looking and taking are one step under this gate, so two that start together cannot both find the name free.
class Gate {
 public:
  explicit Gate(std::string_view name, int create = O_CREAT) : file_(open_lock(name, ".gate", create)) {
    if (file_) flock(static_cast<int>(file_.value()), LOCK_EX);
  }

 private:
  Handle file_;
};

}  // namespace

NamedMutex::NamedMutex(std::string_view name) {
  const Gate gate(name);
  handle_ = open_lock(name, ".lock");
  if (!handle_) return;
  existed_ = is_held(handle_);
  if (flock(static_cast<int>(handle_.value()), LOCK_SH) != 0) handle_.close();
}

// Holders make both files, so a missing one means that nobody ever held the name since the last log-in.
bool NamedMutex::exists(std::string_view name) {
  const Gate gate(name, 0);
  const auto file = open_lock(name, ".lock", 0);
  return file && is_held(file);
}

}  // namespace mirn::platform
