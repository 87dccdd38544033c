#pragma once

#include <string_view>

#include "platform/handle.h"

namespace mirn::platform {

/// A name that exists in the user's login for as long as any process holds it, however that process ends.
/// Linux keeps it as a locked file in `XDG_RUNTIME_DIR`.
class NamedMutex {
 public:
  /// `name` is the Windows name, such as `Local\QuarlixOverlay`.
  explicit NamedMutex(std::string_view name);

  static bool exists(std::string_view name);

  /// Whether somebody held the name before this object did.
  bool existed() const { return existed_; }
  /// Made by this object: the name was free and could be taken.
  bool held() const { return static_cast<bool>(handle_) && !existed_; }

 private:
  Handle handle_;
  bool existed_ = false;
};

}  // namespace mirn::platform
