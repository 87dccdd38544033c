#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "platform/crypto.h"
#include "platform/files.h"

// Everyday file work. Errors are those of platform/files.h; any thread may call these.

namespace mirn {

bool path_exists(const Path& path);
bool is_file(const Path& path);
bool is_directory(const Path& path);

/// Hands the rest of a file or pipe to `consume`, piece by piece.
Result<void> read_chunks(platform::File& file, const std::function<Result<void>(std::string_view)>& consume);

Result<std::string> read_file(const Path& path);
Result<Json> read_json_file(const Path& path);

/// At most the last `max_bytes`, as they are.
Result<std::string> read_file_end(const Path& path, std::size_t max_bytes);
/// At most the last `max_bytes` as valid UTF-8; empty when the file cannot be read.
std::string read_file_tail(const Path& path, std::size_t max_bytes);

/// The entries sorted by name; empty when the folder cannot be listed.
std::vector<platform::DirectoryEntry> entries_of(const Path& folder);

/// Lower-case hexadecimal.
std::string digest_of(platform::DigestKind kind, std::string_view bytes);
/// Stops with "cancelled" once this thread's token is set: a runtime or a game jar takes a while.
Result<std::string> digest_of_file(platform::DigestKind kind, const Path& path);

/// With its parents; an existing folder is fine.
Result<void> create_directories(const Path& folder);

/// Writes in place, for files whose loss costs nothing. Creates the parent folders.
Result<void> write_file(const Path& path, std::string_view bytes);

enum class Durability {
  kSynced,  ///< Survives a power cut: for what the player cannot get again.
  kCached,  ///< Survives the end of the process: for what can be downloaded or computed again.
};

struct ReplaceOptions {
  FixedName temporary_suffix = ".tmp";
  Durability durability = Durability::kSynced;
};

/// The one function that replaces a file. `fill` writes a temporary sibling, which is then renamed over `path`, so a
/// reader sees the old content or the new. Writers of one path take turns; a failure leaves no temporary file.
/// Creates the parent folders.
Result<void> replace_file_with(const Path& path, const std::function<Result<void>(platform::File&)>& fill,
                               ReplaceOptions options = {});

Result<void> replace_file(const Path& path, std::string_view bytes, ReplaceOptions options = {});

/// Replaces the file with compact JSON.
Result<void> write_file_atomic(const Path& path, const Json& value, ReplaceOptions options = {});

/// Replaces `to` with the content of `from`.
Result<void> copy_file(const Path& from, const Path& to, ReplaceOptions options = {".part", Durability::kCached});

/// A missing file is a success.
Result<void> remove_file_if_present(const Path& path);

/// Deletes as much as it can and gives the first failure. Never follows a link; a missing path is a success.
Result<void> remove_tree(const Path& path);

/// Keeps other threads that lock the same path waiting until the scope ends. Not recursive.
class [[nodiscard]] PathLock {
 public:
  explicit PathLock(Path path);
  PathLock(const PathLock&) = delete;
  PathLock& operator=(const PathLock&) = delete;
  ~PathLock();

 private:
  Path path_;
};

}  // namespace mirn
