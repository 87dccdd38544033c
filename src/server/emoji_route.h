#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "server/item_pictures.h"
#include "server/ui_request.h"

// The item emojis of chat messages (":mace:"): their list and their pictures, cut from jars on this machine.

namespace mirn {

/// The 32 items in the order of the picker.
std::span<const EmojiItem> emoji_items();

/// The item that `name` or its alias names; nothing for any other text.
const EmojiItem* find_emoji_item(std::string_view name);

/// `rest` is the path after "/emoji/": "list.json", or an item's name with or without ".png". Nothing for a miss.
std::optional<UiAnswer> serve_emoji(std::string_view rest);

}  // namespace mirn
