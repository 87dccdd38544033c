/*
 * Builds a zip archive in memory with libzip and returns its bytes, so that tests need no archive
 * files.
 */
#pragma once

#include <zip.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace mirn {

/// An archive of these entries, in this order, with the names stored as given.
inline std::string zip_of(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  auto* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  // Closing the archive gives up its reference to the source; this second one keeps the buffer
  // alive to be read afterwards.
  zip_source_keep(buffer);
  auto* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open_from_source");
  for (const auto& [name, content] : entries) {
    auto* data = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (name.ends_with('/')) {
      // A name such as "data/" makes a folder, which takes no content, so the source stays ours to
      // free.
      zip_source_free(data);
      zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_RAW);
    } else if (zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_RAW) < 0) {
      throw std::runtime_error(zip_strerror(archive));
    }
  }
  // The archive is written into the buffer here; until then the entries' contents are borrowed,
  // not copied.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
  zip_stat_t stat;
  zip_source_open(buffer);
  zip_source_stat(buffer, &stat);
  std::string bytes(stat.size, '\0');
  zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  return bytes;
}

}  // namespace mirn
