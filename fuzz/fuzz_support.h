#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/encoding.h"
#include "core/files.h"
#include "platform/crypto.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace mirn::fuzz {

inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// A folder of this run, which is also its `APPDATA`, so that nothing a target writes lands among real data. A run
/// that ends by itself removes it; one that found a crash keeps it beside the input.
class ScratchFolder {
 public:
  ScratchFolder() {
    auto made = platform::temp_directory().child("mirn-fuzz-" + to_hex(platform::random_bytes(8)));
    if (!made || !create_directories(*made)) __builtin_trap();
    platform::set_environment_variable("APPDATA", made->text());
    path_ = *made;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() { std::ignore = remove_tree(path_); }

  const Path& path() const { return path_; }

 private:
  Path path_;
};

inline const Path& scratch_folder() {
  static const ScratchFolder folder;
  return folder.path();
}

}  // namespace mirn::fuzz
