#pragma once

// The console window of one running game: the process mode `--console`.

namespace mirn {

/// Reads the game's identity from the command line, opens the console window on `console.html` of a UI server of
/// its own and runs until that window closes. Ends quietly, showing nothing, when the arguments name no game or
/// profile, or when the window or its webview cannot be built.
void run_console_window();

}  // namespace mirn
