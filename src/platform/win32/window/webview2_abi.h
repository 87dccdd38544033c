#pragma once

#include <unknwn.h>
#include <windows.h>

#include <cstdint>

// The few calls of the WebView2 runtime that the host makes, by interface id and vtable slot. Its SDK cannot be had
// here, and a published COM interface never changes, so the slots are as good as the headers. Slots 0 to 2 are
// IUnknown's; every method returns HRESULT; texts are UTF-16 and those that come out are freed with CoTaskMemFree.

namespace mirn::platform::webview2 {

using Token = std::int64_t;  ///< What an `add_…` method hands back.

/// Four bytes A, R, G, B, passed by value.
struct Color {
  BYTE a;
  BYTE r;
  BYTE g;
  BYTE b;
};

namespace iid {
inline constexpr GUID kEnvironment = {0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
inline constexpr GUID kController = {0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
inline constexpr GUID kController2 = {0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
inline constexpr GUID kWebview = {0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
inline constexpr GUID kSettings = {0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};

inline constexpr GUID kEnvironmentCompleted = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
inline constexpr GUID kControllerCompleted = {
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
inline constexpr GUID kScriptAdded = {0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
inline constexpr GUID kScriptExecuted = {0x49511172, 0xcc67, 0x4bca, {0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc}};
inline constexpr GUID kWebMessageReceived = {
    0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
inline constexpr GUID kNavigationStarting = {
    0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
inline constexpr GUID kNewWindowRequested = {
    0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
inline constexpr GUID kProcessFailed = {0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
}  // namespace iid

/// What `get_ProcessFailedKind` gives; higher values are helper processes, whose end the page survives.
enum ProcessFailedKind : INT32 {
  kBrowserProcessExited = 0,
  kRenderProcessExited = 1,
  kRenderProcessUnresponsive = 2,
};

namespace slot {
// Environment
inline constexpr int kCreateController = 3;
// Controller
inline constexpr int kPutIsVisible = 4;
inline constexpr int kPutBounds = 6;
inline constexpr int kPutZoomFactor = 8;
inline constexpr int kMoveFocus = 12;
inline constexpr int kNotifyParentWindowPositionChanged = 23;
inline constexpr int kClose = 24;
inline constexpr int kGetWebview = 25;
// Controller2
inline constexpr int kPutDefaultBackgroundColor = 27;
// The webview
inline constexpr int kGetSettings = 3;
inline constexpr int kGetSource = 4;
inline constexpr int kNavigate = 5;
inline constexpr int kNavigateToString = 6;
inline constexpr int kAddNavigationStarting = 7;
inline constexpr int kAddProcessFailed = 25;
inline constexpr int kAddScriptToExecuteOnDocumentCreated = 27;
inline constexpr int kExecuteScript = 29;
inline constexpr int kAddWebMessageReceived = 34;
inline constexpr int kAddNewWindowRequested = 44;
// Settings
inline constexpr int kPutAreDevToolsEnabled = 12;
// WebMessageReceivedEventArgs
inline constexpr int kMessageSource = 3;
inline constexpr int kMessageAsString = 5;
// NavigationStartingEventArgs
inline constexpr int kNavigationUri = 3;
inline constexpr int kNavigationCancel = 8;
// ProcessFailedEventArgs
inline constexpr int kProcessFailedKind = 3;
// NewWindowRequestedEventArgs
inline constexpr int kNewWindowUri = 3;
inline constexpr int kNewWindowHandled = 6;
// Every handler
inline constexpr int kInvoke = 3;
}  // namespace slot

/// The documented entry of WebView2Loader.dll.
using CreateEnvironmentWithOptions = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, PCWSTR user_data_folder,
                                                              IUnknown* options, IUnknown* handler);
/// The runtime's own entry in EmbeddedBrowserWebView.dll; 0 means an installed runtime.
using CreateEnvironmentInternal = HRESULT(STDAPICALLTYPE*)(bool checked, int runtime_kind, PCWSTR user_data_folder,
                                                           IUnknown* options, IUnknown* handler);

/// Calls the method in `slot` of a COM object: `call<PCWSTR>(webview, slot::kNavigate, url)`.
template <class... Args>
HRESULT call(IUnknown* object, int slot, Args... args) {
  using Method = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, Args...);
  auto* const* table = *reinterpret_cast<void* const* const*>(object);
  return reinterpret_cast<Method>(table[slot])(object, args...);
}

}  // namespace mirn::platform::webview2
