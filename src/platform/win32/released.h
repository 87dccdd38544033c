#pragma once

// Owns one reference of a COM object.

namespace mirn::platform {

template <class T>
struct Released {
  T* pointer = nullptr;
  Released() = default;
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;
  ~Released() {
    if (pointer) pointer->Release();
  }
};

}  // namespace mirn::platform
