#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/window.h"

// The window in which the player signs in with Microsoft. The sign-in ends when the page reaches the desktop
// redirect address, which carries the code.

namespace mirn {

/// Refuses the redirect and sends it as the sign-in result; allows every other navigation.
bool filter_sign_in_navigation(std::string_view url);

/// Sends a posted redirect address as the sign-in result; ignores other texts.
void forward_sign_in_message(std::string_view text);

/// A shown, centred window that opens `url`; its close request carries `id`. The error is the text to deliver.
Result<std::unique_ptr<platform::Window>> open_sign_in_window(const std::string& url, std::uint64_t id);

}  // namespace mirn
