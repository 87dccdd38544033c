#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "base/path.h"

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

  struct Archive;

 private:
  explicit ZipReader(std::unique_ptr<Archive> archive);

  std::unique_ptr<Archive> archive_;
};

}  // namespace mirn
