#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "platform/handle.h"

// Every file operation of the launcher passes through here; core/files.h builds the everyday ones on top.
// An error is the system's message followed by " (os error N)", with `Cause::kNotFound` or `kAlreadyExists` where true.

namespace mirn::platform {

enum class OpenMode {
  kRead,
  kTruncate,   ///< Creates or empties.
  kAppend,     ///< Creates or continues.
  kCreateNew,  ///< Fails when the name is taken.
};

/// Which file a handle or name stands for: equal for two handles of one file, whatever its names meanwhile.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// An open file or one end of a pipe, unbuffered. Others may read, write, rename and delete the file meanwhile.
class File {
 public:
  static Result<File> open(const Path& path, OpenMode mode);

  File() = default;
  explicit File(Handle handle) : handle_(std::move(handle)) {}

  /// Blocks until some bytes are there; 0 at the end.
  Result<std::size_t> read(std::span<char> buffer);
  /// Writes everything or fails.
  Result<void> write(std::string_view bytes);
  Result<void> seek(std::uint64_t offset);
  Result<std::uint64_t> size() const;
  Result<FileIdentity> identity() const;
  /// Returns once the bytes are on the disk.
  Result<void> sync();
  void close() { handle_.close(); }

  explicit operator bool() const { return static_cast<bool>(handle_); }
  const Handle& handle() const { return handle_; }

 private:
  Handle handle_;
};

enum class FileKind { kFile, kDirectory, kOther };

struct FileInfo {
  FileKind kind = FileKind::kOther;  ///< Of the target, for a link.
  bool is_link = false;              ///< A symbolic link or a junction.
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  ///< Since 1970, as fine as the file system keeps it.

  bool is_file() const { return kind == FileKind::kFile; }
  bool is_directory() const { return kind == FileKind::kDirectory; }
  std::int64_t modified_ms() const { return modified_ns / 1'000'000; }
};

struct DirectoryEntry : FileInfo {
  Path path;
  std::string name;
};

Result<FileInfo> file_info(const Path& path);

/// In the system's order, without "." and ".." and without entries that cannot be read.
Result<std::vector<DirectoryEntry>> list_directory(const Path& folder);

/// The same, for big folders of which only some entries matter: where the system lists names alone (Linux), only
/// the entries whose name `looked_at` takes are looked at, and the others come with their name and path only
/// (kind `kOther`, no size or time). Windows gives every entry whole, as the listing tells it anyway.
Result<std::vector<DirectoryEntry>> list_directory(const Path& folder,
                                                   const std::function<bool(std::string_view)>& looked_at);

/// One level; fails when the name is taken.
Result<void> create_directory(const Path& folder);

Result<void> remove_file(const Path& file);

/// An empty folder, or a link to any folder.
Result<void> remove_directory(const Path& folder);

/// One atomic step: `to` is the old file or the new one at every moment.
Result<void> rename_replacing(const Path& from, const Path& to);

/// For files and folders; fails when `to` is taken.
Result<void> rename_to_new(const Path& from, const Path& to);

/// Absolute, with links and relative pieces resolved.
Result<Path> canonical_path(const Path& path);

/// Does nothing on Windows, where the extension decides.
Result<void> make_executable(const Path& file);

/// Does nothing on Windows, whose Java runtimes have no links.
Result<void> create_link(const Path& link, std::string_view target);

Path temp_directory();

}  // namespace mirn::platform
