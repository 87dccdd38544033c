#pragma once

#include <unknwn.h>
#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <string_view>

// Our side of the runtime's callbacks: a COM object whose one method, in slot 3, calls a function.

namespace mirn::platform::win32 {

template <class First, class Second>
class Handler final : public IUnknown {
 public:
  using Body = std::function<HRESULT(First, Second)>;
  /// Told what a body threw.
  using Report = std::function<void(std::string_view what)>;

  /// Owned by the runtime once handed over; it is freed with the last Release.
  static Handler* make(const GUID& id, Body body, Report report) {
    return new Handler(id, std::move(body), std::move(report));
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID asked, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(asked, IID_IUnknown) || IsEqualGUID(asked, id_)) {
      AddRef();
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const auto left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // Declared after IUnknown's three, so it takes slot 3. The caller is the runtime, whose frames no exception of
  // ours may unwind: it is reported, and the runtime hears of a failure.
  virtual HRESULT STDMETHODCALLTYPE Invoke(First first, Second second) noexcept {
    try {
      return body_(first, second);
    } catch (const std::exception& error) {
      report(error.what());
    } catch (...) {
      report("an exception that is no std::exception");
    }
    return E_FAIL;
  }

 private:
  Handler(const GUID& id, Body body, Report report) : id_(id), body_(std::move(body)), report_(std::move(report)) {}
  ~Handler() = default;

  void report(std::string_view what) noexcept {
    try {
      if (report_) report_(what);
    } catch (...) {
      // Nowhere left to tell.
    }
  }

  GUID id_;
  Body body_;
  Report report_;
  std::atomic<ULONG> references_ = 1;
};

/// Hands `handler` to a call that takes its own reference, and lets go of ours.
template <class Call>
HRESULT handing_over(IUnknown* handler, Call call) {
  const auto result = call(handler);
  handler->Release();
  return result;
}

}  // namespace mirn::platform::win32
