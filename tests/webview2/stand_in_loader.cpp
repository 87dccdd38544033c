// A stand-in WebView2Loader.dll: just enough of the runtime's objects for the host to open its window, and a record
// of every call it makes. It answers asynchronously, from thread timers, as the runtime does from its own messages.
// The record goes to the file that MIRN_STAND_IN_RECORD names, and to `StandInRecord` for tests in the same process.
// MIRN_STAND_IN_FAIL set to "environment" or "controller" makes that step fail; MIRN_STAND_IN_LATE=controller ends
// the host's message loop before the controller comes, as a time-out would; MIRN_STAND_IN_PAGE_ENDS=n ends the
// page's process after each of its first n loads, once the page has said that it is ready.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/window/webview2_abi.h"

namespace {

namespace wv = mirn::platform::webview2;
namespace slot = wv::slot;

// Grows for as long as the library is loaded. No lock guards it, and the pointer that
// StandInRecord returns may dangle after the next recorded call, so a test should copy the text.
std::wstring record_text;

// A length of -1 makes Windows count the closing null as well, so the buffer is one byte too long
// for the text until the last line drops it.
std::string utf8(const std::wstring& text) {
  std::string narrow(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), static_cast<int>(narrow.size()), nullptr, nullptr);
  narrow.pop_back();
  return narrow;
}

// An unset variable and an empty one both give an empty text. Most settings are read anew at each
// use, so a test in the same process can change them between calls.
std::wstring environment(const wchar_t* name) {
  wchar_t value[1024] = {};
  return GetEnvironmentVariableW(name, value, 1024) ? value : L"";
}

// One call a line: line breaks inside a text are written as \n.
void record(std::wstring line) {
  // The search goes on two characters further, past the backslash and the n just written in place
  // of one line break.
  for (auto at = line.find(L'\n'); at != std::wstring::npos; at = line.find(L'\n', at + 2)) line.replace(at, 1, L"\\n");
  record_text += line + L"\n";
  const auto file = environment(L"MIRN_STAND_IN_RECORD");
  if (file.empty()) return;
  // Opened and closed for each line, so that the record is complete up to the last call even if
  // the host ends abruptly. Binary mode keeps the line end a single byte.
  if (auto* out = _wfopen(file.c_str(), L"ab")) {
    const auto text = utf8(line + L"\n");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  }
}

// By COM's rule the caller frees such a text with CoTaskMemFree, so it must come from this
// allocator. The extra character is the closing null.
wchar_t* copy_out(const std::wstring& text) {
  auto* out = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  std::wmemcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// Later, on this thread's message loop, as the runtime answers.
std::map<UINT_PTR, std::function<void()>> pending;

// A Windows timer repeats until it is killed, and a second run would find an empty job under this
// id. The job is taken out of the map before it runs, because it may call `later` and so change
// the map.
void CALLBACK run_pending(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  auto job = std::move(pending[id]);
  pending.erase(id);
  job();
}

// Without a window, SetTimer picks a fresh id, which becomes the key. The timer cannot fire before
// the job is stored, since it is delivered through this thread's message loop; a thread that runs
// no loop gets no answer.
void later(std::function<void()> job) { pending[SetTimer(nullptr, 0, 1, run_pending)] = std::move(job); }

/// One object of the runtime: a table of slots and the state behind them.
struct Object {
  // Must stay the first member: a COM caller takes the first pointer of an object for its table of
  // methods.
  void** table;
  const wchar_t* name;
  std::vector<GUID> ids;
  LONG references = 1;
};

// Each slot gets its own instance, which is how the function knows its number. A host that calls
// something not imitated here leaves a line such as "webview slot 12" and gets an error instead of
// a crash.
template <int N>
HRESULT STDMETHODCALLTYPE unexpected_slot(Object* self) {
  record(std::wstring(self->name) + L" slot " + std::to_wstring(N));
  return E_NOTIMPL;
}

template <int... N>
void fill(void** table, std::integer_sequence<int, N...>) {
  ((table[N] = reinterpret_cast<void*>(&unexpected_slot<N>)), ...);
}

// One table serves all the ids of an object. That works because a later COM interface keeps the
// slots of the one it extends and adds its own behind them.
HRESULT STDMETHODCALLTYPE query_interface(Object* self, REFIID asked, void** out) {
  for (const auto& id : self->ids) {
    if (IsEqualGUID(asked, id) || IsEqualGUID(asked, IID_IUnknown)) {
      ++self->references;
      *out = self;
      return S_OK;
    }
  }
  *out = nullptr;
  return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE add_ref(Object* self) { return ++self->references; }
ULONG STDMETHODCALLTYPE release(Object* self) { return --self->references; }  // they live as long as the process

// The order matters: all 64 slots first get the recording default, then the three of IUnknown and
// the given methods replace theirs. A slot number must therefore be below 64.
Object* make(const wchar_t* name, std::vector<GUID> ids, std::map<int, void*> methods) {
  auto* table = new void*[64];
  fill(table, std::make_integer_sequence<int, 64>());
  table[0] = reinterpret_cast<void*>(&query_interface);
  table[1] = reinterpret_cast<void*>(&add_ref);
  table[2] = reinterpret_cast<void*>(&release);
  for (const auto& [at, method] : methods) table[at] = method;
  return new Object{table, name, std::move(ids)};
}

// The cast drops the signature, so the compiler does not notice a function put in a slot of
// another shape. Check its parameters against the interface when adding one.
template <class F>
void* method(F* function) {
  return reinterpret_cast<void*>(function);
}

IUnknown* as_com(Object* object) { return reinterpret_cast<IUnknown*>(object); }

// What the host hooked, to fire from tests.
std::map<int, IUnknown*> hooks;
Object* webview = nullptr;
// Changes when a navigation started by the host is let through; one fired by StandInNavigate
// leaves it alone.
std::wstring source = L"about:blank";
// The answer of the host's handler, shared by all navigations: fire_navigation clears it, the
// handler may set it through `cancel`, and it is read as soon as the handler returns.
bool navigation_cancelled = false;
bool new_window_handled = false;

#define BOOL_SETTER(NAME)                                                 \
  HRESULT STDMETHODCALLTYPE NAME(Object*, BOOL value) {                   \
    record(std::wstring(L## #NAME) + L" " + std::to_wstring(value != 0)); \
    return S_OK;                                                          \
  }
BOOL_SETTER(AreDevToolsEnabled)
BOOL_SETTER(IsVisible)

// Event arguments: a text, and a flag the host may set.
struct Arguments {
  // Must stay first, so that the address of the object is also that of the arguments. The host
  // passes back the pointer it was given, and the methods below take it as Arguments.
  Object object;
  std::wstring uri;
  std::wstring message;
};

HRESULT STDMETHODCALLTYPE arguments_uri(Arguments* self, LPWSTR* out) {
  *out = copy_out(self->uri);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE arguments_message(Arguments* self, LPWSTR* out) {
  *out = copy_out(self->message);
  return S_OK;
}
// The kind travels as decimal text in `message`, where fail_process put it, so that one struct
// serves all events.
HRESULT STDMETHODCALLTYPE process_failed_kind(Arguments* self, INT32* out) {
  *out = std::stoi(self->message);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE cancel(Arguments*, BOOL value) {
  navigation_cancelled = value;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE handled(Arguments*, BOOL value) {
  new_window_handled = value;
  return S_OK;
}

// Copying the object copies the pointer to its table, not the table, so the slots filled by `make`
// serve the copy too.
Arguments* make_arguments(std::map<int, void*> methods, std::wstring uri, std::wstring message = {}) {
  auto* object = make(L"arguments", {}, std::move(methods));
  return new Arguments{*object, std::move(uri), std::move(message)};
}

// Calls the handler at once, on the caller's thread, with the webview as sender. An event that the
// host has not hooked gives E_NOINTERFACE.
HRESULT fire(int hook, Arguments* arguments) {
  if (!hooks.count(hook)) return E_NOINTERFACE;
  return wv::call<IUnknown*, IUnknown*>(hooks[hook], slot::kInvoke, as_com(webview), as_com(&arguments->object));
}

// True means that the host let the address through, which is also the result when it has hooked no
// handler.
bool fire_navigation(const std::wstring& uri) {
  navigation_cancelled = false;
  fire(slot::kAddNavigationStarting,
       make_arguments({{slot::kNavigationUri, method(&arguments_uri)}, {slot::kNavigationCancel, method(&cancel)}},
                      uri));
  return !navigation_cancelled;
}

HRESULT fire_message(const std::wstring& from, const std::wstring& text) {
  return fire(slot::kAddWebMessageReceived, make_arguments({{slot::kMessageSource, method(&arguments_uri)},
                                                            {slot::kMessageAsString, method(&arguments_message)}},
                                                           from, text));
}

void fail_process(INT32 kind) {
  fire(slot::kAddProcessFailed,
       make_arguments({{slot::kProcessFailedKind, method(&process_failed_kind)}}, L"", std::to_wstring(kind)));
}

// The webview
HRESULT STDMETHODCALLTYPE get_settings(Object*, IUnknown** out);

HRESULT STDMETHODCALLTYPE navigate(Object*, LPCWSTR uri) {
  record(std::wstring(L"Navigate ") + uri);
  const std::wstring address = uri;
  // The host's text need last no longer than this call, and the job runs after it, so the address
  // is copied.
  later([address] {
    if (!fire_navigation(address)) return;
    source = address;
    // The page's start script announces itself once its document has loaded.
    if (environment(L"MIRN_STAND_IN_READY") == L"1") fire_message(address, L"{\"id\":0,\"method\":\"uiReady\"}");
    // Read once, at the first load that is let through, and counted down over the whole process:
    // with 2, the first and second loads end their process and the third stays.
    static int ends_left = std::wcstol(environment(L"MIRN_STAND_IN_PAGE_ENDS").c_str(), nullptr, 10);
    if (ends_left > 0) {
      --ends_left;
      record(L"page process ended");
      // A further timer lets the load finish first, so the host hears of the failure in a separate
      // message, after the ready message if one was sent.
      later([] { fail_process(wv::kRenderProcessExited); });
    }
  });
  return S_OK;
}

// Leaves a record and nothing else: no navigation event is fired and the source stays as it was.
HRESULT STDMETHODCALLTYPE navigate_to_string(Object*, LPCWSTR html) {
  record(std::wstring(L"NavigateToString ") + html);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE get_source(Object*, LPWSTR* out) {
  *out = copy_out(source);
  return S_OK;
}

template <int Hook>
HRESULT STDMETHODCALLTYPE add_hook(Object*, IUnknown* handler, wv::Token* token) {
  static const std::map<int, const wchar_t*> names = {{slot::kAddNavigationStarting, L"NavigationStarting"},
                                                      {slot::kAddWebMessageReceived, L"WebMessageReceived"},
                                                      {slot::kAddNewWindowRequested, L"NewWindowRequested"},
                                                      {slot::kAddProcessFailed, L"ProcessFailed"}};
  record(std::wstring(L"add ") + names.at(Hook));
  // The handler is kept after this call returns, so it needs a reference of its own. The slot
  // number serves as key and as token, and a second handler for the same event takes the place of
  // the first.
  handler->AddRef();
  hooks[Hook] = handler;
  *token = Hook;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE add_script(Object*, LPCWSTR script, IUnknown* handler) {
  record(std::wstring(L"AddScriptToExecuteOnDocumentCreated ") + script);
  // The host may drop its own reference once the call returns, while the answer comes later; this
  // one is released after the handler has run. The script itself is not executed.
  handler->AddRef();
  later([handler] {
    wv::call<HRESULT, LPCWSTR>(handler, slot::kInvoke, S_OK, L"1");
    handler->Release();
  });
  return S_OK;
}

HRESULT STDMETHODCALLTYPE execute_script(Object*, LPCWSTR script, IUnknown* handler) {
  record(std::wstring(L"ExecuteScript ") + script);
  // A host that wants no result passes no handler; the script is then just recorded.
  if (!handler) return S_OK;
  handler->AddRef();
  later([handler] {
    wv::call<HRESULT, LPCWSTR>(handler, slot::kInvoke, S_OK, L"null");
    handler->Release();
  });
  return S_OK;
}

Object* settings = nullptr;

HRESULT STDMETHODCALLTYPE get_settings(Object*, IUnknown** out) {
  // A COM getter hands out a reference that the caller must release, so it is counted here.
  ++settings->references;
  *out = as_com(settings);
  return S_OK;
}

// The controller
HWND parent_window = nullptr;

HRESULT STDMETHODCALLTYPE put_bounds(Object*, RECT bounds) {
  // The position is left out: a rectangle from 10,20 to 810,620 gives "Bounds 800x600".
  record(L"Bounds " + std::to_wstring(bounds.right - bounds.left) + L"x" + std::to_wstring(bounds.bottom - bounds.top));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE put_zoom(Object*, double factor) {
  // to_wstring writes six decimals, so a factor of 1.25 is recorded as "ZoomFactor 1.250000".
  record(L"ZoomFactor " + std::to_wstring(factor));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE move_focus(Object*, INT32) { return S_OK; }
HRESULT STDMETHODCALLTYPE parent_moved(Object*) { return S_OK; }
HRESULT STDMETHODCALLTYPE close(Object*) {
  record(L"Close");
  return S_OK;
}
HRESULT STDMETHODCALLTYPE get_webview(Object*, IUnknown** out) {
  ++webview->references;
  *out = as_com(webview);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE put_background(Object*, wv::Color color) {
  // Exactly enough: 23 characters of name and blank, 8 hex digits and the closing null. Alpha
  // comes first, so opaque 10,20,30 in hex reads FF102030.
  wchar_t text[32];
  std::swprintf(text, 32, L"DefaultBackgroundColor %02X%02X%02X%02X", color.a, color.r, color.g, color.b);
  record(text);
  return S_OK;
}

Object* controller = nullptr;

// Runs every 50 milliseconds until the parent window is visible, then stops its timer, so each
// controller handed out adds at most one such line.
void CALLBACK note_shown(HWND, UINT, UINT_PTR id, DWORD) {
  if (!IsWindow(parent_window) || !IsWindowVisible(parent_window)) return;
  KillTimer(nullptr, id);
  record(L"parent shown");
}

// The environment
HRESULT STDMETHODCALLTYPE create_controller(Object*, HWND parent, IUnknown* handler) {
  record(L"CreateCoreWebView2Controller");
  parent_window = parent;
  // Ends the host's loop while the answer is still to come. The timer set below stays pending and
  // delivers the controller if the thread runs a loop again.
  if (environment(L"MIRN_STAND_IN_LATE") == L"controller") PostQuitMessage(0);
  handler->AddRef();
  later([handler] {
    if (environment(L"MIRN_STAND_IN_FAIL") == L"controller") {
      wv::call<HRESULT, IUnknown*>(handler, slot::kInvoke, E_ACCESSDENIED, nullptr);
    } else {
      // Passed without an extra reference: a host that keeps the controller must add its own,
      // which is what StandInControllerReferences counts.
      wv::call<HRESULT, IUnknown*>(handler, slot::kInvoke, S_OK, as_com(controller));
      SetTimer(nullptr, 0, 50, note_shown);
    }
    handler->Release();
  });
  return S_OK;
}

void build_objects() {
  // The controller is set last and so marks that all three exist. A second environment in the
  // process shares them, with their references and hooks.
  if (controller) return;
  settings = make(L"settings", {wv::iid::kSettings}, {{slot::kPutAreDevToolsEnabled, method(&AreDevToolsEnabled)}});
  webview = make(L"webview", {wv::iid::kWebview},
                 {{slot::kGetSettings, method(&get_settings)},
                  {slot::kGetSource, method(&get_source)},
                  {slot::kNavigate, method(&navigate)},
                  {slot::kNavigateToString, method(&navigate_to_string)},
                  {slot::kAddNavigationStarting, method(&add_hook<slot::kAddNavigationStarting>)},
                  {slot::kAddScriptToExecuteOnDocumentCreated, method(&add_script)},
                  {slot::kExecuteScript, method(&execute_script)},
                  {slot::kAddWebMessageReceived, method(&add_hook<slot::kAddWebMessageReceived>)},
                  {slot::kAddNewWindowRequested, method(&add_hook<slot::kAddNewWindowRequested>)},
                  {slot::kAddProcessFailed, method(&add_hook<slot::kAddProcessFailed>)}});
  controller = make(L"controller", {wv::iid::kController, wv::iid::kController2},
                    {{slot::kPutIsVisible, method(&IsVisible)},
                     {slot::kPutBounds, method(&put_bounds)},
                     {slot::kPutZoomFactor, method(&put_zoom)},
                     {slot::kMoveFocus, method(&move_focus)},
                     {slot::kNotifyParentWindowPositionChanged, method(&parent_moved)},
                     {slot::kClose, method(&close)},
                     {slot::kGetWebview, method(&get_webview)},
                     {slot::kPutDefaultBackgroundColor, method(&put_background)}});
}

}  // namespace

extern "C" {

__declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR browser_folder, PCWSTR user_data_folder, IUnknown*,
                                             IUnknown* handler) {
  record(std::wstring(L"CreateCoreWebView2EnvironmentWithOptions ") + (browser_folder ? browser_folder : L"-") + L" " +
         (user_data_folder ? user_data_folder : L"-"));
  // Fails in the call itself, so the handler is not invoked, unlike the controller's failure,
  // which arrives through its handler.
  if (environment(L"MIRN_STAND_IN_FAIL") == L"environment") return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  build_objects();
  auto* environment_object =
      make(L"environment", {wv::iid::kEnvironment}, {{slot::kCreateController, method(&create_controller)}});
  handler->AddRef();
  later([handler, environment_object] {
    wv::call<HRESULT, IUnknown*>(handler, slot::kInvoke, S_OK, as_com(environment_object));
    handler->Release();
  });
  return S_OK;
}

// For tests in the same process: the record so far, and the page's side of the hooks.
__declspec(dllexport) const wchar_t* StandInRecord() { return record_text.c_str(); }

// Asks the host's handler about an address without loading anything: no line is recorded here and
// no ready message follows.
__declspec(dllexport) BOOL StandInNavigate(const wchar_t* uri) { return fire_navigation(uri); }

__declspec(dllexport) HRESULT StandInPostMessage(const wchar_t* from, const wchar_t* text) {
  return fire_message(from, text);
}

// The references that the host holds on the one controller, beyond the stand-in's own.
__declspec(dllexport) LONG StandInControllerReferences() { return controller ? controller->references - 1 : 0; }

// As the runtime reports a process of the webview that ended or hangs, by its kind.
__declspec(dllexport) void StandInFailProcess(INT32 kind) { fail_process(kind); }

__declspec(dllexport) BOOL StandInOpenWindow(const wchar_t* uri) {
  // Cleared first, so that an earlier window's answer cannot count for this one. The result is
  // false if the host has no handler or does not mark the request as handled.
  new_window_handled = false;
  fire(slot::kAddNewWindowRequested,
       make_arguments({{slot::kNewWindowUri, method(&arguments_uri)}, {slot::kNewWindowHandled, method(&handled)}},
                      uri));
  return new_window_handled;
}
}
