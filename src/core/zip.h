#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/path.h"
#include "platform/files.h"

// The one reader of zip archives (jars too), zip64 included. One thread at a time per reader.

namespace mirn {

class ZipReader {
 public:
  /// Fails with the system's text when the file cannot be opened, else with the zip library's.
  static Result<ZipReader> open(const Path& path);
  /// An archive held in memory, such as a jar inside a jar.
  static Result<ZipReader> open_bytes(std::string bytes);

  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  std::size_t entry_count() const;
  /// The stored name as UTF-8 where it is, else read as code page 437. Not checked: it reaches the disk only as a
  /// `FileName` or `RelativePath`.
  Result<std::string> entry_name(std::size_t index) const;
  /// The whole content, inflated.
  Result<std::string> read_entry(std::size_t index) const;
  /// At most `limit` bytes of the content, with no error for a longer entry.
  Result<std::string> read_entry(std::size_t index, std::size_t limit) const;
  /// The index of the entry stored under exactly this name.
  std::optional<std::size_t> find(const std::string& name) const;
  /// Hands the inflated content on piece by piece, so an entry of any size costs one buffer. The checksum is
  /// compared at the end, and a mismatch fails after the last piece.
  Result<void> stream_entry(std::size_t index, const std::function<Result<void>(std::string_view)>& consume) const;
  /// The inflated size as the directory states it.
  Result<std::uint64_t> entry_size(std::size_t index) const;

  struct Archive;

 private:
  explicit ZipReader(std::unique_ptr<Archive> archive);

  std::unique_ptr<Archive> archive_;
};

/// Writes a new archive into an open file, entry by entry, reading each source only when the archive is finished.
/// Entries carry the earliest time the format knows, so that the same files give the same archive.
class ZipWriter {
 public:
  /// The file must be empty and stay open until `finish` returns.
  static Result<ZipWriter> start(platform::File& file);

  ZipWriter(ZipWriter&&) noexcept;
  ZipWriter& operator=(ZipWriter&&) noexcept;
  ~ZipWriter();

  enum class Method { kStore, kDeflate };
  Result<void> add_text(std::string_view name, std::string text, Method method);
  /// The source is opened and read in 8 KiB pieces by `finish`; `open` may fail, which `finish` reports.
  Result<void> add_file(std::string_view name, const Path& source, Method method);
  /// Writes the entries and the central directory.
  Result<void> finish();

  struct Archive;

 private:
  explicit ZipWriter(std::unique_ptr<Archive> archive);

  std::unique_ptr<Archive> archive_;
};

}  // namespace mirn
