#pragma once

#include <string>
#include <string_view>

// The updater window that puts a staged update in place. Main thread.

namespace mirn {

/// "mirn" for exactly that text of `updaterLook`, else "classic".
std::string updater_look();

/// The embedded updater page with its logo and font inlined, so that it needs no server.
std::string build_updater_page();

/// Only inline documents: the page never leaves itself.
bool allow_updater_navigation(std::string_view url);

/// Runs the window and its worker until the worker or the page's Close ends it. `demo` shows the steps only.
void run_updater_mode(bool demo);

}  // namespace mirn
