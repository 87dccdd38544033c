#pragma once

#include "base/path.h"
#include "platform/desktop.h"

// What workers may know of the launcher's main window. Start-up writes the handle and the frame once, before the
// threads that read them exist; the maximised flag follows every resize, the recovered one a failed page.

namespace mirn {

/// 0 until the window is placed, and in the other programs. Readers that find 0 skip their window work.
platform::WindowHandle main_window_handle();
void set_main_window_handle(platform::WindowHandle handle);

/// True when the page draws the title bar and the window edges itself.
bool custom_frame();
void set_custom_frame(bool on);

/// True once the main window's page has been loaded again after its process failed, for the rest of the run: the
/// page then comes back where the player was, without its 3D scene, which may be what brought the process down.
bool page_recovered();
void set_page_recovered();

bool main_window_maximized();
void set_main_window_maximized(bool on);

/// Puts one file on the clipboard for the main window, on the UI thread, and waits at most 5 seconds for it. Fails
/// with the clipboard's texts, or "could not copy the file (timeout)". Any thread but the UI thread.
Result<void> copy_file_to_clipboard_on_ui_thread(const Path& file);

}  // namespace mirn
