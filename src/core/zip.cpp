#include "core/zip.h"

#include <zip.h>

#include "platform/files.h"

namespace mirn {
namespace {

// libzip reads through our file layer, which takes UTF-8 paths on every system.
struct Source {
  platform::File file;
  zip_uint64_t size = 0;
  zip_uint64_t offset = 0;
  zip_error_t error{};
};

zip_int64_t fail_source(Source& source, int code) {
  zip_error_set(&source.error, code, 0);
  return -1;
}

zip_int64_t read_source(Source& source, char* data, zip_uint64_t length) {
  zip_uint64_t done = 0;
  while (done < length) {
    const auto read = source.file.read(std::span(data + done, length - done));
    if (!read) return fail_source(source, ZIP_ER_READ);
    if (*read == 0) break;
    done += *read;
  }
  source.offset += done;
  return static_cast<zip_int64_t>(done);
}

zip_int64_t call_source(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& source = *static_cast<Source*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      source.offset = 0;
      return source.file.seek(0) ? 0 : fail_source(source, ZIP_ER_SEEK);
    case ZIP_SOURCE_READ:
      return read_source(source, static_cast<char*>(data), length);
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = source.size;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source.error, data, length);
    case ZIP_SOURCE_FREE:
      delete &source;
      return 0;
    case ZIP_SOURCE_SEEK: {
      const auto offset = zip_source_seek_compute_offset(source.offset, source.size, data, length, &source.error);
      if (offset < 0) return -1;
      source.offset = static_cast<zip_uint64_t>(offset);
      return source.file.seek(source.offset) ? 0 : fail_source(source, ZIP_ER_SEEK);
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(source.offset);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default:
      return fail_source(source, ZIP_ER_OPNOTSUPP);
  }
}

std::string error_text(zip_error_t& error) {
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

struct ZipReader::Archive {
  zip_t* zip = nullptr;
  std::string bytes;

  ~Archive() {
    if (zip) zip_discard(zip);
  }
};

Result<ZipReader> ZipReader::open(const Path& path) {
  auto file = TRY(platform::File::open(path, platform::OpenMode::kRead));
  const auto size = TRY(file.size());
  auto* source = new Source{std::move(file), size};
  zip_error_t error;
  zip_error_init(&error);
  zip_error_init(&source->error);
  auto* zip_source = zip_source_function_create(call_source, source, &error);
  if (!zip_source) {
    delete source;
    return fail("{}", error_text(error));
  }
  auto* zip = zip_open_from_source(zip_source, ZIP_RDONLY, &error);
  if (!zip) {
    zip_source_free(zip_source);
    return fail("{}", error_text(error));
  }
  auto archive = std::make_unique<Archive>();
  archive->zip = zip;
  return ZipReader(std::move(archive));
}

Result<ZipReader> ZipReader::open_bytes(std::string bytes) {
  // The source refers to the bytes, which therefore live in the archive record beside it.
  auto archive = std::make_unique<Archive>();
  archive->bytes = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  auto* zip_source = zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &error);
  if (!zip_source) return fail("{}", error_text(error));
  auto* zip = zip_open_from_source(zip_source, ZIP_RDONLY, &error);
  if (!zip) {
    zip_source_free(zip_source);
    return fail("{}", error_text(error));
  }
  archive->zip = zip;
  return ZipReader(std::move(archive));
}

ZipReader::ZipReader(std::unique_ptr<Archive> archive) : archive_(std::move(archive)) {}
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

std::size_t ZipReader::entry_count() const {
  return static_cast<std::size_t>(std::max<zip_int64_t>(0, zip_get_num_entries(archive_->zip, 0)));
}

Result<std::string> ZipReader::entry_name(std::size_t index) const {
  const char* name = zip_get_name(archive_->zip, index, ZIP_FL_ENC_GUESS);
  if (!name) return fail("{}", zip_strerror(archive_->zip));
  return std::string(name);
}

std::optional<std::size_t> ZipReader::find(const std::string& name) const {
  const auto index = zip_name_locate(archive_->zip, name.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return std::nullopt;
  return static_cast<std::size_t>(index);
}

Result<std::string> ZipReader::read_entry(std::size_t index, std::size_t limit) const {
  auto* entry = zip_fopen_index(archive_->zip, index, 0);
  if (!entry) return fail("{}", zip_strerror(archive_->zip));
  std::string content;
  char buffer[64 * 1024];
  while (content.size() < limit) {
    const auto wanted = std::min<std::size_t>(sizeof buffer, limit - content.size());
    const auto read = zip_fread(entry, buffer, wanted);
    if (read < 0) {
      std::string text = zip_file_strerror(entry);
      zip_fclose(entry);
      return fail("{}", text);
    }
    if (read == 0) break;
    content.append(buffer, static_cast<std::size_t>(read));
  }
  zip_fclose(entry);  // A cut entry cannot be checked against its checksum.
  return content;
}

Result<std::string> ZipReader::read_entry(std::size_t index) const {
  zip_stat_t stat;
  if (zip_stat_index(archive_->zip, index, 0, &stat) != 0) return fail("{}", zip_strerror(archive_->zip));
  auto* entry = zip_fopen_index(archive_->zip, index, 0);
  if (!entry) return fail("{}", zip_strerror(archive_->zip));
  std::string content;
  if (stat.valid & ZIP_STAT_SIZE) content.reserve(std::min<zip_uint64_t>(stat.size, 64U << 20U));
  char buffer[64 * 1024];
  zip_int64_t read = 0;
  while ((read = zip_fread(entry, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(read));
  if (read < 0) {
    std::string text = zip_file_strerror(entry);
    zip_fclose(entry);
    return fail("{}", text);
  }
  // The checksum is compared at the end of the entry.
  if (const int code = zip_fclose(entry); code != 0) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    return fail("{}", error_text(error));
  }
  return content;
}

}  // namespace mirn
