#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

// A file dropped on the page arrives in base64 pieces into a part file of the import folder, and is imported once
// the page says that it is complete. Any thread; chunks of one upload come in order.

namespace mirn {

/// A token of 24 hexadecimal digits, for a size from 1 byte to 4 GiB.
Result<std::string> begin_import(std::string_view name, std::int64_t size);

/// Appends one piece; fails for bad base64 before anything else, and with "file too big" once more than 4 GiB came.
Result<void> append_import_chunk(std::string_view token, std::string_view data);

/// Imports what arrived into the target (or the selected profile) and deletes the part file, whatever happened.
Result<std::string> finish_import(std::string_view token, std::string_view target);

/// Forgets the upload and its part file; nothing for an unknown token.
void abort_import(std::string_view token);

}  // namespace mirn
