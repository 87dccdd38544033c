#pragma once

// The two ends of the in-game overlay: the process that draws it, and the launcher's thread that starts it.

namespace mirn {

/// The `--overlay` mode: one click-through window over Minecraft for Windows until the status thread closes it.
/// Returns at once when another overlay runs or no window can be made; writes no log and shows no message.
void run_overlay();

/// Launcher thread body, never returning: every 3 seconds, starts the overlay process when the overlay is switched
/// on, none runs and the game does.
void watch_bedrock_for_overlay();

}  // namespace mirn
