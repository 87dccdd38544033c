/*
 * Reads and writes zip archives with libzip, whose file access goes through callbacks over the
 * platform file layer. A reader opens an archive from a path or from bytes in memory, then lists,
 * finds and extracts entries by index. A writer only registers its entries at first; `finish`
 * makes libzip pull their content and write the archive into the caller's file. Ownership moves in
 * steps: a callback's state belongs to its source, the source to the open archive, and the archive
 * to the reader or writer, so each failure path frees just what has not been handed on yet.
 */
#include "core/zip.h"

#include <zip.h>

#include <optional>
#include <vector>

#include "platform/files.h"

namespace mirn {
namespace {

// Ends the life of `error`. The text is copied first because libzip's string belongs to the error
// and goes with it.
std::string error_text(zip_error_t& error) {
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// The error of a failed read, taken before the entry is closed.
Failure read_failure(zip_file_t* entry) {
  std::string text = zip_file_strerror(entry);
  zip_fclose(entry);
  return fail("{}", text);
}

// Closes an entry that was read to its end: closing compares its checksum.
Result<void> close_read_entry(zip_file_t* entry, zip_int64_t last_read) {
  // `last_read` is what the final `zip_fread` returned: 0 at the end of the entry, negative when
  // the read failed.
  if (last_read < 0) return read_failure(entry);
  if (const int code = zip_fclose(entry); code != 0) {
    // `zip_fclose` returns a bare code, so a temporary error object is needed to get its text.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    return fail("{}", error_text(error));
  }
  return {};
}

// What each of our libzip callbacks keeps: the last error, which libzip asks for after a failed command.
struct Callback {
  zip_error_t error{};

  // Records the error and returns the -1 that libzip expects from a failed command, so that a
  // callback can do both in one return.
  zip_int64_t fail(int code) {
    zip_error_set(&error, code, 0);
    return -1;
  }
};

/// The commands that every callback answers alike (`size` is what STAT reports); nothing for the others.
template <typename State>
std::optional<zip_int64_t> common_command(State& state, void* data, zip_uint64_t length, zip_source_cmd_t command,
                                          zip_uint64_t size) {
  switch (command) {
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = size;
      // Only the size is marked as known; libzip takes the other fields as not stated.
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&state.error, data, length);
    case ZIP_SOURCE_FREE:
      // `Callback` has no virtual destructor, so the delete must go through the real type, which
      // is why this is a template. The state is gone afterwards, and callers return at once.
      delete &state;
      return 0;
    default:
      return std::nullopt;
  }
}

/// A libzip source over one of our callbacks. From then on libzip owns `state` and frees it with the source.
template <typename State>
Result<zip_source_t*> callback_source(zip_source_callback callback, State* state) {
  // Must come before the source is created, because creation already calls the callback to ask
  // what it supports.
  zip_error_init(&state->error);
  zip_error_t error;
  zip_error_init(&error);
  auto* source = zip_source_function_create(callback, state, &error);
  if (!source) {
    // A failed creation does not send FREE, so the state is still ours to delete.
    delete state;
    return fail("{}", error_text(error));
  }
  return source;
}

/// SEEK and SEEK_WRITE: moves `offset` within `size` as libzip asks and the file with it.
zip_int64_t seek_file(Callback& state, platform::File& file, zip_uint64_t& offset, zip_uint64_t size, void* data,
                      zip_uint64_t length) {
  // Accepts targets from 0 to `size` and records the error otherwise. With a size of 500, a seek
  // to 22 before the end gives 478.
  const auto target = zip_source_seek_compute_offset(offset, size, data, length, &state.error);
  if (target < 0) return -1;
  offset = static_cast<zip_uint64_t>(target);
  return file.seek(offset) ? 0 : state.fail(ZIP_ER_SEEK);
}

// libzip reads through our file layer, which takes UTF-8 paths on every system.
struct Source : Callback {
  platform::File file;
  zip_uint64_t size = 0;
  zip_uint64_t offset = 0;
};

// Goes on after short reads until `length` bytes are there or the file ends. Asked for 100 bytes
// with 40 left, it reads 40, then gets 0 and returns 40.
zip_int64_t read_source(Source& source, char* data, zip_uint64_t length) {
  zip_uint64_t done = 0;
  while (done < length) {
    const auto read = source.file.read(std::span(data + done, length - done));
    if (!read) return source.fail(ZIP_ER_READ);
    if (*read == 0) break;
    done += *read;
  }
  source.offset += done;
  return static_cast<zip_int64_t>(done);
}

zip_int64_t call_source(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& source = *static_cast<Source*>(state);
  if (const auto done = common_command(source, data, length, command, source.size)) return *done;
  switch (command) {
    case ZIP_SOURCE_OPEN:
      // libzip may open the same source repeatedly, and each time it expects to read from the
      // start.
      source.offset = 0;
      return source.file.seek(0) ? 0 : source.fail(ZIP_ER_SEEK);
    case ZIP_SOURCE_READ:
      return read_source(source, static_cast<char*>(data), length);
    case ZIP_SOURCE_CLOSE:
      // The file stays open for the next OPEN; it closes when FREE deletes the state.
      return 0;
    case ZIP_SOURCE_SEEK:
      return seek_file(source, source.file, source.offset, source.size, data, length);
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(source.offset);
    case ZIP_SOURCE_SUPPORTS:
      // Has to agree with the cases above, as libzip relies on this list; -1 ends it. Seeking is
      // needed because a zip's directory stands at the end of the file.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default:
      return source.fail(ZIP_ER_OPNOTSUPP);
  }
}

}  // namespace

struct ZipReader::Archive {
  zip_t* zip = nullptr;
  std::string bytes;

  // Discarding also frees the source. This body runs before the members are destroyed, so `bytes`
  // outlives the source that points into it.
  ~Archive() {
    if (zip) zip_discard(zip);
  }
};

Result<ZipReader> ZipReader::open(const Path& path) {
  auto file = TRY(platform::File::open(path, platform::OpenMode::kRead));
  const auto size = TRY(file.size());
  auto* source = new Source;
  source->file = std::move(file);
  source->size = size;
  auto* zip_source = TRY(callback_source(call_source, source));
  zip_error_t error;
  zip_error_init(&error);
  auto* zip = zip_open_from_source(zip_source, ZIP_RDONLY, &error);
  if (!zip) {
    // A failed open leaves the source with us. Freeing it sends FREE, which deletes the `Source`
    // and closes its file.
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
  // Takes the pointer after the move, from the string in its final place. The record is on the
  // heap, so moving the reader does not move the string. The 0 tells libzip not to free the bytes.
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
// Defined here, where `Archive` is complete, because the unique pointer has to delete it. A
// moved-from reader has no archive, and its other methods must not be called.
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

std::size_t ZipReader::entry_count() const {
  // A negative count becomes 0; the cast would otherwise make it enormous.
  return static_cast<std::size_t>(std::max<zip_int64_t>(0, zip_get_num_entries(archive_->zip, 0)));
}

Result<std::string> ZipReader::entry_name(std::size_t index) const {
  // Names not marked as UTF-8 have their encoding guessed, and the result is UTF-8.
  const char* name = zip_get_name(archive_->zip, index, ZIP_FL_ENC_GUESS);
  if (!name) return fail("{}", zip_strerror(archive_->zip));
  return std::string(name);
}

Result<std::uint64_t> ZipReader::entry_size(std::size_t index) const {
  zip_stat_t stat;
  if (zip_stat_index(archive_->zip, index, 0, &stat) != 0) return fail("{}", zip_strerror(archive_->zip));
  if ((stat.valid & ZIP_STAT_SIZE) == 0) return fail("the archive does not state the size of an entry");
  return stat.size;
}

std::optional<std::size_t> ZipReader::find(const std::string& name) const {
  // Compares the name with the stored bytes, without conversion and with case counting.
  const auto index = zip_name_locate(archive_->zip, name.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return std::nullopt;
  return static_cast<std::size_t>(index);
}

// Each view points into one reused buffer and is valid only during that call of `consume`. The
// checksum is compared after the last piece, so what was consumed is not confirmed until this
// returns success.
Result<void> ZipReader::stream_entry(std::size_t index,
                                     const std::function<Result<void>(std::string_view)>& consume) const {
  auto* entry = zip_fopen_index(archive_->zip, index, 0);
  if (!entry) return fail("{}", zip_strerror(archive_->zip));
  // A quarter of a megabyte keeps the system calls few without costing memory that matters.
  std::vector<char> buffer(256 * 1024);
  zip_int64_t read = 0;
  // Both the end and a failed read leave the loop; `close_read_entry` tells them apart.
  while ((read = zip_fread(entry, buffer.data(), buffer.size())) > 0) {
    if (auto consumed = consume(std::string_view(buffer.data(), static_cast<std::size_t>(read))); !consumed) {
      // The consumer's own failure is the result, so the outcome of closing is ignored.
      zip_fclose(entry);
      return consumed;
    }
  }
  return close_read_entry(entry, read);
}

Result<std::string> ZipReader::read_entry(std::size_t index, std::size_t limit) const {
  auto* entry = zip_fopen_index(archive_->zip, index, 0);
  if (!entry) return fail("{}", zip_strerror(archive_->zip));
  std::string content;
  char buffer[64 * 1024];
  // The last request is cut to fit: a limit of 100,000 asks for 65,536 bytes and, if those arrive,
  // then for 34,464. A limit of 0 gives an empty text, but the entry must still open.
  while (content.size() < limit) {
    const auto wanted = std::min<std::size_t>(sizeof buffer, limit - content.size());
    const auto read = zip_fread(entry, buffer, wanted);
    if (read < 0) return read_failure(entry);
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
  // The stated size is only a hint from the archive, so at most 64 MiB is reserved ahead; longer
  // content still grows as it is read.
  if (stat.valid & ZIP_STAT_SIZE) content.reserve(std::min<zip_uint64_t>(stat.size, 64U << 20U));
  char buffer[64 * 1024];
  zip_int64_t read = 0;
  while ((read = zip_fread(entry, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(read));
  // A failed read or a wrong checksum discards the content already gathered.
  TRY(close_read_entry(entry, read));
  return content;
}

namespace {

// The archive being written, straight into the caller's file.
struct Target : Callback {
  // Borrowed from the caller: the file must stay open and in place until the writer has finished
  // or is gone.
  platform::File* file = nullptr;
  zip_uint64_t offset = 0;
  zip_uint64_t size = 0;
};

zip_int64_t call_target(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& target = *static_cast<Target*>(state);
  // Reports size 0, since the archive starts out empty.
  if (const auto done = common_command(target, data, length, command, 0)) return *done;
  switch (command) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
      // Writes go directly to the file, so there is nothing left to commit, and a rollback undoes
      // nothing: a failed `finish` can leave part of an archive behind.
      return 0;
    case ZIP_SOURCE_READ:
      return 0;
    case ZIP_SOURCE_BEGIN_WRITE:
      target.offset = 0;
      target.size = 0;
      return target.file->seek(0) ? 0 : target.fail(ZIP_ER_SEEK);
    case ZIP_SOURCE_WRITE: {
      if (!target.file->write(std::string_view(static_cast<const char*>(data), length))) {
        return target.fail(ZIP_ER_WRITE);
      }
      target.offset += length;
      // libzip goes back to fill in headers, so the size is the furthest end reached. After 1,000
      // bytes, 12 written at offset 14 move the offset to 26 while the size stays 1,000.
      target.size = std::max(target.size, target.offset);
      return static_cast<zip_int64_t>(length);
    }
    case ZIP_SOURCE_SEEK_WRITE:
      return seek_file(target, *target.file, target.offset, target.size, data, length);
    case ZIP_SOURCE_TELL_WRITE:
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(target.offset);
    case ZIP_SOURCE_SEEK:
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                                            ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                                            ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    default:
      return target.fail(ZIP_ER_OPNOTSUPP);
  }
}

// One file to pack, opened only while the archive is finished, so that many entries hold no handles.
struct FileSource : Callback {
  Path path;
  // The size when the entry was added, which STAT reports before the file is opened.
  std::uint64_t size = 0;
  platform::File file;
};

// Serves one packed file from start to end. Seeking is not offered, so OPEN, which opens the file
// anew, is the way back to the start.
zip_int64_t call_file(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& source = *static_cast<FileSource*>(state);
  if (const auto done = common_command(source, data, length, command, source.size)) return *done;
  switch (command) {
    case ZIP_SOURCE_OPEN: {
      auto file = platform::File::open(source.path, platform::OpenMode::kRead);
      if (!file) return source.fail(ZIP_ER_OPEN);
      source.file = std::move(*file);
      return 0;
    }
    case ZIP_SOURCE_READ: {
      // 8 KiB at a time: no file is held in memory.
      const auto wanted = std::min<zip_uint64_t>(length, 8 * 1024);
      const auto read = source.file.read(std::span(static_cast<char*>(data), wanted));
      if (!read) return source.fail(ZIP_ER_READ);
      // May be less than libzip asked for; it asks again until it gets 0.
      return static_cast<zip_int64_t>(*read);
    }
    case ZIP_SOURCE_CLOSE:
      // Releases the handle as soon as this entry is packed, although the state lives until the
      // archive is freed.
      source.file.close();
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    default:
      return source.fail(ZIP_ER_OPNOTSUPP);
  }
}

}  // namespace

struct ZipWriter::Archive {
  zip_t* zip = nullptr;
  std::vector<std::string> texts;  // alive until the archive is written

  // A writer dropped before a successful `finish` discards its entries here.
  ~Archive() {
    if (zip) zip_discard(zip);
  }

  // Takes over `source` in every case: the archive owns it once added, and it is freed here when
  // adding fails, as for a name already present. The fixed date keeps the time of packing out of
  // the archive; 0x21 is year 0 after 1980, month 1 (1 << 5) and day 1.
  Result<void> add(std::string_view name, zip_source_t* source, Method method) {
    const auto index = zip_file_add(zip, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      return fail("{}", zip_strerror(zip));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    const auto compression = method == Method::kStore ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    // 1980-01-01 00:00:00, the format's first day.
    if (zip_set_file_compression(zip, entry, compression, 0) != 0 ||
        zip_file_set_dostime(zip, entry, 0, 0x21, 0) != 0) {
      // No free here, because the archive already owns the source.
      return fail("{}", zip_strerror(zip));
    }
    return {};
  }
};

Result<ZipWriter> ZipWriter::start(platform::File& file) {
  auto* target = new Target;
  target->file = &file;
  auto* zip_source = TRY(callback_source(call_target, target));
  zip_error_t error;
  zip_error_init(&error);
  // The flags start an empty archive whatever the file holds. Content is written only in `finish`.
  auto* zip = zip_open_from_source(zip_source, ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) {
    zip_source_free(zip_source);
    return fail("{}", error_text(error));
  }
  auto archive = std::make_unique<Archive>();
  archive->zip = zip;
  return ZipWriter(std::move(archive));
}

ZipWriter::ZipWriter(std::unique_ptr<Archive> archive) : archive_(std::move(archive)) {}
ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&&) noexcept = default;
ZipWriter::~ZipWriter() = default;

Result<void> ZipWriter::add_text(std::string_view name, std::string text, Method method) {
  auto& kept = archive_->texts.emplace_back(std::move(text));
  auto* source = zip_source_buffer(archive_->zip, kept.data(), kept.size(), 0);
  if (!source) return fail("{}", zip_strerror(archive_->zip));
  return archive_->add(name, source, method);
}

Result<void> ZipWriter::add_file(std::string_view name, const Path& path, Method method) {
  const auto info = TRY(platform::file_info(path));
  // Tried now, so that a file that cannot be read is left out rather than failing the whole archive.
  TRY(platform::File::open(path, platform::OpenMode::kRead));
  auto* state = new FileSource;
  state->path = path;
  // Taken from the file's state now; the content itself is read in `finish`, so the file should
  // not change in between.
  state->size = info.size;
  return archive_->add(name, TRY(callback_source(call_file, state)), method);
}

Result<void> ZipWriter::finish() {
  // Runs the sources and writes the archive. On failure the handle stays valid, and the destructor
  // discards it.
  if (zip_close(archive_->zip) != 0) return fail("{}", zip_strerror(archive_->zip));
  // A successful close has freed the handle; clearing it keeps the destructor from discarding it
  // again. Nothing can be added after this.
  archive_->zip = nullptr;
  return {};
}

}  // namespace mirn
