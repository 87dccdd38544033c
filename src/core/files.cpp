/*
 * Builds everyday file operations on the platform layer: reading whole files, chunks or tails,
 * hashing, replacing, copying and deleting. Replacements run through replace_file_with, where the
 * JSON and copy functions end up too; it fills a temporary file and renames it over the target.
 * The set of locked paths is the one state shared between threads, and PathLock claims and
 * releases its entries.
 */
#include "core/files.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

#include "base/on_exit.h"
#include "base/text.h"
#include "core/cancel.h"

namespace mirn {
namespace {

using platform::File;
using platform::OpenMode;

constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;

// Paths held by live PathLock objects in this process. The mutex guards the set, and the condition
// variable signals removals from it.
struct LockedPaths {
  std::mutex mutex;
  std::condition_variable released;
  std::set<Path> paths;
};

LockedPaths& locked_paths() {
  static LockedPaths locked;
  return locked;
}

Result<std::string> read_rest(File& file) {
  std::string bytes;
  TRY(read_chunks(file, [&](std::string_view chunk) {
    bytes += chunk;
    return Result<void>();
  }));
  return bytes;
}

// Reads into the result itself, without a buffer on the stack: the crash hook calls this on the small stack of a
// thread that hit a fault.
Result<std::string> read_last_bytes(const Path& path, std::size_t max_bytes) {
  auto file = TRY(File::open(path, OpenMode::kRead));
  const auto size = TRY(file.size());
  // A file of 1000 bytes with a limit of 300 is read from offset 700; a shorter one is read from
  // its start.
  if (size > max_bytes) TRY(file.seek(size - max_bytes));
  std::string bytes(std::min<std::uint64_t>(size, max_bytes), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const auto count = TRY(file.read(std::span(bytes).subspan(filled)));
    // The file may have shrunk since its size was taken, so a read of nothing ends the loop, and
    // the resize below cuts off the unfilled zero bytes.
    if (count == 0) break;
    filled += count;
  }
  bytes.resize(filled);
  return bytes;
}

// The folder is nearly always there, so it is only made after a miss.
Result<File> create_file(const Path& path) {
  auto file = File::open(path, OpenMode::kTruncate);
  if (!failed_with(file, Cause::kNotFound)) return file;
  TRY(create_directories(path.parent()));
  return File::open(path, OpenMode::kTruncate);
}

}  // namespace

bool path_exists(const Path& path) { return platform::file_info(path).has_value(); }

bool is_file(const Path& path) { return platform::file_info(path).value_or(platform::FileInfo{}).is_file(); }

bool is_directory(const Path& path) { return platform::file_info(path).value_or(platform::FileInfo{}).is_directory(); }

Result<void> read_chunks(File& file, const std::function<Result<void>(std::string_view)>& consume) {
  std::array<char, kChunkBytes> buffer;
  while (const auto size = TRY(file.read(buffer))) TRY(consume({buffer.data(), size}));
  return {};
}

Result<std::string> read_file(const Path& path) {
  auto file = TRY(File::open(path, OpenMode::kRead));
  return read_rest(file);
}

Result<Json> read_json_file(const Path& path) { return parse_json(TRY(read_file(path))); }

Result<std::string> read_file_end(const Path& path, std::size_t max_bytes) { return read_last_bytes(path, max_bytes); }

std::string read_file_tail(const Path& path, std::size_t max_bytes) {
  return to_valid_utf8(read_last_bytes(path, max_bytes).value_or(""));
}

std::vector<platform::DirectoryEntry> entries_of(const Path& folder) {
  auto entries = platform::list_directory(folder);
  if (!entries) return {};
  std::ranges::sort(*entries, std::less(), &platform::DirectoryEntry::name);
  return std::move(*entries);
}

std::string digest_of(platform::DigestKind kind, std::string_view bytes) {
  platform::Hasher hasher(kind);
  hasher.update(bytes);
  return hasher.finish();
}

Result<std::string> digest_of_file(platform::DigestKind kind, const Path& path) {
  auto file = TRY(File::open(path, OpenMode::kRead));
  platform::Hasher hasher(kind);
  TRY(read_chunks(file, [&](std::string_view chunk) -> Result<void> {
    TRY(check_cancelled());
    hasher.update(chunk);
    return {};
  }));
  return hasher.finish();
}

Result<void> create_directories(const Path& folder) {
  if (folder.empty() || is_directory(folder)) return {};
  // Goes up until a folder exists, then creates downwards on the way back. The comparison stops
  // the climb at a path that is its own parent.
  if (folder.parent() != folder) TRY(create_directories(folder.parent()));
  auto created = platform::create_directory(folder);
  // Another thread may have been quicker.
  return created || is_directory(folder) ? Result<void>() : created;
}

Result<void> write_file(const Path& path, std::string_view bytes) { return TRY(create_file(path)).write(bytes); }

Result<void> replace_file_with(const Path& path, const std::function<Result<void>(File&)>& fill,
                               ReplaceOptions options) {
  const auto temporary = path.with_suffix(options.temporary_suffix);
  // Held until after the rename or the cleanup, so that writers using the same temporary name take
  // turns. The fill function must not replace the same path with the same suffix, because the lock
  // would wait for its own thread.
  const PathLock lock(temporary);
  auto file = TRY(create_file(temporary));
  // Declared after the lock, so it runs first on the way out and removes the temporary file while
  // the lock is still held. It closes the file first, since Windows may refuse to delete an open
  // one.
  OnExit discard([&] {
    file.close();
    std::ignore = platform::remove_file(temporary);
  });
  TRY(fill(file));
  // Synced before the rename, so that after a power cut the final name does not stand for content
  // that never reached the disk.
  if (options.durability == Durability::kSynced) TRY(file.sync());
  file.close();
  TRY(platform::rename_replacing(temporary, path));
  discard.dismiss();
  return {};
}

Result<void> replace_file(const Path& path, std::string_view bytes, ReplaceOptions options) {
  const auto fill = [&](File& file) { return file.write(bytes); };
  return replace_file_with(path, fill, options);
}

Result<void> write_file_atomic(const Path& path, const Json& value, ReplaceOptions options) {
  return replace_file(path, to_json_text(value), options);
}

Result<void> copy_file(const Path& from, const Path& to, ReplaceOptions options) {
  auto source = TRY(File::open(from, OpenMode::kRead));
  const auto fill = [&](File& target) {
    return read_chunks(source, [&](std::string_view chunk) { return target.write(chunk); });
  };
  return replace_file_with(to, fill, options);
}

Result<void> remove_file_if_present(const Path& path) {
  auto removed = platform::remove_file(path);
  return failed_with(removed, Cause::kNotFound) ? Result<void>() : removed;
}

Result<void> remove_tree(const Path& path) {
  const auto info = platform::file_info(path);
  if (!info || !info->is_directory()) return remove_file_if_present(path);

  Result<void> outcome;
  if (!info->is_link) {
    for (const auto& entry : TRY(platform::list_directory(path))) {
      // The loop goes on after a failed entry, but only the first failure is kept. If the second
      // of three fails, the third is still tried, and the folder stays.
      if (auto removed = remove_tree(entry.path); outcome) outcome = std::move(removed);
    }
  }
  return outcome ? platform::remove_directory(path) : outcome;
}

PathLock::PathLock(Path path) : path_(std::move(path)) {
  auto& locked = locked_paths();
  std::unique_lock lock(locked.mutex);
  // The insertion both tests and claims: it succeeds only when the path was not in the set. It
  // runs under the mutex, so of several woken threads just one gets the path.
  locked.released.wait(lock, [&] { return locked.paths.insert(path_).second; });
}

PathLock::~PathLock() {
  auto& locked = locked_paths();
  const std::lock_guard lock(locked.mutex);
  locked.paths.erase(path_);
  // Wakes all, because the waiters may want different paths and a single wake-up could reach one
  // whose path is still held.
  locked.released.notify_all();
}

}  // namespace mirn
