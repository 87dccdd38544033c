#include <objbase.h>

#include "platform/win32/wide.h"
#include "platform/win32/window/com_handler.h"
#include "platform/win32/window/host.h"
#include "platform/win32/window/runtime.h"
#include "platform/win32/window/webview2_abi.h"

namespace mirn::platform::win32 {
namespace {

using webview2::call;
namespace slot = webview2::slot;
namespace iid = webview2::iid;

using EventHandler = Handler<IUnknown*, IUnknown*>;
using TextHandler = Handler<HRESULT, PCWSTR>;

// The pages post through `window.ipc`, whatever host shows them.
constexpr std::string_view kMessagePort =
    "(() => { const port = window.chrome && window.chrome.webview;"
    " Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage(text) {"
    " if (port) port.postMessage(String(text)); } }) }); })();\n";

// A page that does not answer for this long has hung; reports further apart than the gap belong to separate spells.
constexpr auto kUnresponsiveFor = 10s;
constexpr auto kUnresponsiveGap = 30s;

// The runtime gives up on a parent that never answers; so does the host, rather than hang before any window shows.
constexpr UINT kCreationTimeoutMs = 60'000;

std::string take_text(LPWSTR text) {
  if (!text) return {};
  auto narrow = from_wide(text);
  CoTaskMemFree(text);
  return narrow;
}

std::string text_of(IUnknown* object, int getter) {
  LPWSTR text = nullptr;
  return SUCCEEDED(call<LPWSTR*>(object, getter, &text)) ? take_text(text) : std::string();
}

IUnknown* query(IUnknown* object, const GUID& id) {
  void* found = nullptr;
  return SUCCEEDED(object->QueryInterface(id, &found)) ? static_cast<IUnknown*>(found) : nullptr;
}

using Reference = std::shared_ptr<IUnknown>;

/// Takes over the reference that `object` came with.
Reference hold(IUnknown* object) {
  return Reference(object, [](IUnknown* held) { held->Release(); });
}

void release(IUnknown*& object) {
  if (object) object->Release();
  object = nullptr;
}

std::string hresult_text(HRESULT result) { return fmt::format("0x{:08X}", static_cast<unsigned>(result)); }

/// Shared with the callbacks, which may come after the host has given up waiting.
struct Creation {
  bool done = false;
  bool abandoned = false;  ///< The host stopped waiting; whatever comes now is nobody's.
  HRESULT result = S_OK;
  IUnknown* controller = nullptr;
};

void wait_for(const Creation& creation) {
  hold_jobs(true);
  const auto timer = SetTimer(nullptr, 0, kCreationTimeoutMs, nullptr);
  MSG message{};
  while (!creation.done && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.hwnd == nullptr && message.wParam == timer) break;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (message.message == WM_QUIT) PostQuitMessage(static_cast<int>(message.wParam));
  KillTimer(nullptr, timer);
  hold_jobs(false);
}

// The main window is created hidden, and its page announces itself from an animation frame; the browser would hold
// those back for a window it takes for covered. Every process of ours sets the same, as a shared user data folder
// requires.
void keep_hidden_windows_rendering() {
  constexpr wchar_t kVariable[] = L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";
  constexpr wchar_t kArgument[] = L"--disable-features=CalculateNativeWinOcclusion";
  std::wstring arguments(32'768, L'\0');
  arguments.resize(GetEnvironmentVariableW(kVariable, arguments.data(), static_cast<DWORD>(arguments.size())));
  if (arguments.find(kArgument) != std::wstring::npos) return;
  if (!arguments.empty()) arguments += L' ';
  SetEnvironmentVariableW(kVariable, (arguments + kArgument).c_str());
}

}  // namespace

Webview::Webview(HWND parent, WebviewOptions options) : parent_(parent), options_(std::move(options)) {}

Webview::~Webview() {
  if (controller_) call(controller_, slot::kClose);
  release(webview_);
  release(controller_);
}

Result<std::unique_ptr<Webview>> Webview::create(HWND parent, WebviewOptions options) {
  auto view = std::unique_ptr<Webview>(new Webview(parent, std::move(options)));
  TRY(view->start());
  view->configure();
  view->hook_events();
  view->load_start_page();
  return view;
}

Result<void> Webview::start() {
  // The runtime calls back on this thread, which must be a single-threaded apartment with a message loop.
  std::ignore = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const auto runtime = TRY(find_runtime());
  keep_hidden_windows_rendering();

  auto creation = std::make_shared<Creation>();
  auto* parent = parent_;
  auto controller_done = hold(Handler<HRESULT, IUnknown*>::make(
      iid::kControllerCompleted,
      [creation](HRESULT result, IUnknown* controller) {
        if (creation->abandoned) {
          // Kept, it would hold a browser process and cover a window whose host has given up on it.
          if (SUCCEEDED(result) && controller) call(controller, slot::kClose);
          return S_OK;
        }
        creation->done = true;
        creation->result = result;
        if (SUCCEEDED(result) && controller) {
          controller->AddRef();
          creation->controller = controller;
        }
        return S_OK;
      },
      fault_report()));
  auto* environment_done = Handler<HRESULT, IUnknown*>::make(
      iid::kEnvironmentCompleted,
      [creation, parent, controller_done](HRESULT result, IUnknown* environment) {
        if (creation->abandoned) return S_OK;
        const auto asked = FAILED(result) || !environment ? (FAILED(result) ? result : E_POINTER)
                                                          : call<HWND, IUnknown*>(environment, slot::kCreateController,
                                                                                  parent, controller_done.get());
        if (FAILED(asked)) {
          creation->done = true;
          creation->result = asked;
        }
        return S_OK;
      },
      fault_report());

  const auto folder = to_wide(options_.user_data_folder.text());
  const auto started =
      handing_over(environment_done, [&](IUnknown* handler) { return runtime.start(folder, handler); });
  if (FAILED(started)) return fail("the WebView2 runtime did not start ({})", hresult_text(started));

  wait_for(*creation);
  if (!creation->done) {
    creation->abandoned = true;
    return fail("the WebView2 runtime did not answer");
  }
  if (!creation->controller) return fail("the WebView2 runtime gave no webview ({})", hresult_text(creation->result));
  controller_ = creation->controller;
  creation->controller = nullptr;
  if (FAILED(call<IUnknown**>(controller_, slot::kGetWebview, &webview_)) || !webview_) {
    return fail("the WebView2 runtime gave no webview");
  }
  return {};
}

std::function<void(std::string_view)> Webview::fault_report() const {
  // A copy: the runtime may call a handler after this webview has gone.
  return [report = options_.on_fault](std::string_view what) {
    if (report) report(fmt::format("a WebView2 handler failed: {}", what));
  };
}

void Webview::configure() {
  if (auto* controller2 = query(controller_, iid::kController2)) {
    call<webview2::Color>(controller2, slot::kPutDefaultBackgroundColor, webview2::Color{255, 0x0B, 0x0B, 0x0D});
    release(controller2);
  }
  // Context menus, browser keys and zoom keep the runtime's defaults; only the developer tools are ours to choose.
  IUnknown* settings = nullptr;
  if (SUCCEEDED(call<IUnknown**>(webview_, slot::kGetSettings, &settings)) && settings) {
    call<BOOL>(settings, slot::kPutAreDevToolsEnabled, options_.developer_tools ? TRUE : FALSE);
    release(settings);
  }
  fit_to_parent();
  call<BOOL>(controller_, slot::kPutIsVisible, TRUE);
}

void Webview::hook_events() {
  webview2::Token token = 0;
  const auto add = [&](int adder, const GUID& id, EventHandler::Body body) {
    handing_over(EventHandler::make(id, std::move(body), fault_report()), [&](IUnknown* handler) {
      return call<IUnknown*, webview2::Token*>(webview_, adder, handler, &token);
    });
  };

  add(slot::kAddNavigationStarting, iid::kNavigationStarting, [this](IUnknown*, IUnknown* args) {
    if (options_.allow_navigation && !options_.allow_navigation(text_of(args, slot::kNavigationUri))) {
      call<BOOL>(args, slot::kNavigationCancel, TRUE);
    }
    return S_OK;
  });
  add(slot::kAddNewWindowRequested, iid::kNewWindowRequested, [this](IUnknown*, IUnknown* args) {
    // Handled without a new webview: the page's window.open gets null and nothing opens.
    call<BOOL>(args, slot::kNewWindowHandled, TRUE);
    if (options_.on_new_window) options_.on_new_window(text_of(args, slot::kNewWindowUri));
    return S_OK;
  });
  add(slot::kAddProcessFailed, iid::kProcessFailed, [this](IUnknown*, IUnknown* args) {
    INT32 kind = -1;
    if (FAILED(call<INT32*>(args, slot::kProcessFailedKind, &kind))) return S_OK;
    // The process that did not answer has gone: whatever comes after is of a new one.
    if (kind == webview2::kBrowserProcessExited || kind == webview2::kRenderProcessExited) end_unresponsive_spell();
    if (kind == webview2::kBrowserProcessExited) report_failure(PageFailure::kHostEnded);
    if (kind == webview2::kRenderProcessExited) report_failure(PageFailure::kEnded);
    if (kind == webview2::kRenderProcessUnresponsive) still_unresponsive();
    return S_OK;
  });
  add(slot::kAddWebMessageReceived, iid::kWebMessageReceived, [this](IUnknown*, IUnknown* args) {
    LPWSTR text = nullptr;
    // Anything but a text is not one of ours.
    if (FAILED(call<LPWSTR*>(args, slot::kMessageAsString, &text)) || !text) return S_OK;
    const auto message = take_text(text);
    // A page that posts is answering.
    end_unresponsive_spell();
    if (options_.on_message) options_.on_message(text_of(args, slot::kMessageSource), message);
    return S_OK;
  });
}

// The owner may reload or drop the view in answer, which must not happen inside the runtime's call.
void Webview::report_failure(PageFailure failure) const {
  if (!options_.on_page_failed) return;
  post_to_event_loop([callback = options_.on_page_failed, failure] { callback(failure); });
}

// The runtime tells of a page that does not answer again and again for as long as it does not, also on a merely
// busy machine. As on the other hosts, one that has not answered for a while is reported, once for each such while.
void Webview::still_unresponsive() {
  const auto now = steady_now();
  if (!unresponsive_since_ || now - last_unresponsive_ > kUnresponsiveGap) unresponsive_since_ = now;
  last_unresponsive_ = now;
  if (now - *unresponsive_since_ < kUnresponsiveFor) return;
  unresponsive_since_ = now;
  report_failure(PageFailure::kUnresponsive);
}

void Webview::end_unresponsive_spell() { unresponsive_since_.reset(); }

std::function<void()> Webview::start_page_loader() const {
  webview_->AddRef();
  auto webview = hold(webview_);
  auto page = options_.url.empty() ? to_wide(options_.html) : to_wide(options_.url);
  const auto loader = options_.url.empty() ? slot::kNavigateToString : slot::kNavigate;
  return [webview, page, loader] { call<PCWSTR>(webview.get(), loader, page.c_str()); };
}

void Webview::reload_page() {
  // The new document has its own time to answer.
  end_unresponsive_spell();
  start_page_loader()();
}

void Webview::load_start_page() {
  const auto script = to_wide(std::string(kMessagePort) + options_.start_script);
  const auto load = [navigate = start_page_loader()](HRESULT, PCWSTR) {
    navigate();
    return S_OK;
  };
  // The first document must not load before its start script is in place.
  const auto added = handing_over(TextHandler::make(iid::kScriptAdded, load, fault_report()), [&](IUnknown* handler) {
    return call<PCWSTR, IUnknown*>(webview_, slot::kAddScriptToExecuteOnDocumentCreated, script.c_str(), handler);
  });
  if (FAILED(added)) load(added, nullptr);
}

void Webview::run_script(std::string_view script) {
  const auto text = to_wide(script);
  const auto done = [](HRESULT, PCWSTR) { return S_OK; };
  handing_over(TextHandler::make(iid::kScriptExecuted, done, fault_report()), [&](IUnknown* handler) {
    return call<PCWSTR, IUnknown*>(webview_, slot::kExecuteScript, text.c_str(), handler);
  });
}

void Webview::set_zoom(double factor) { call<double>(controller_, slot::kPutZoomFactor, factor); }

void Webview::fit_to_parent() {
  RECT bounds{};
  GetClientRect(parent_, &bounds);
  call<RECT>(controller_, slot::kPutBounds, bounds);
}

void Webview::parent_moved() { call(controller_, slot::kNotifyParentWindowPositionChanged); }

void Webview::take_focus() { call<INT32>(controller_, slot::kMoveFocus, 0); }

}  // namespace mirn::platform::win32
