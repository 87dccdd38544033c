#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "app/launcher_settings.h"
#include "platform/window.h"

namespace mirn {

/// Only the exact text "system" keeps the native frame.
bool wants_native_frame(std::string_view window_frame);

/// A stored `uiZoom` number from 0.8 to 1.5 that differs noticeably from 1.
std::optional<double> zoom_to_apply(const Json& ui_zoom);

/// Builds the hidden main window, placed as last time, with the page of the UI server at `port`. When the window or
/// its webview cannot be built, the user has been told and the result is null. UI thread, once.
std::unique_ptr<platform::Window> open_main_window(std::uint16_t port, const WindowLook& look);

}  // namespace mirn
