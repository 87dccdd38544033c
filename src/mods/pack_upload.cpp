/*
 * Collects an upload piece by piece and passes the finished file to import_pack. begin_import
 * opens a part file and files it under a random token, append_import_chunk writes to it, and
 * finish_import or abort_import takes the entry out and deletes the file. The table of open
 * uploads is shared, and its lock guards both the entries and the writes.
 */
#include "mods/pack_upload.h"

#include <map>
#include <mutex>

#include "base/encoding.h"
#include "core/files.h"
#include "mods/pack_archive.h"
#include "mods/pack_import.h"
#include "platform/crypto.h"

namespace mirn {
namespace {

constexpr std::uint64_t kMaxUpload = 4ULL << 30U;

struct ImportUpload {
  std::string name;
  Path part_path;
  platform::File file;
  // Counts decoded bytes, not base64 characters.
  std::uint64_t written = 0;
};

struct Uploads {
  std::mutex lock;
  std::map<std::string, ImportUpload, std::less<>> open;
};

Uploads& import_uploads() {
  static Uploads uploads;
  return uploads;
}

}  // namespace

Result<std::string> begin_import(std::string_view name, std::int64_t size) {
  // Zero wraps round to the largest value and a negative size is huge as unsigned, so one
  // comparison refuses both; exactly 4 GiB passes.
  if (static_cast<std::uint64_t>(size) - 1 > kMaxUpload - 1) return fail("file is empty or too big");
  auto token = to_hex(platform::random_bytes(12));
  const auto folder = import_cache_dir();
  TRY(create_directories(folder));
  const auto part = TRY(folder.child(token + ".part"));
  auto file = TRY(platform::File::open(part, platform::OpenMode::kTruncate));
  auto& uploads = import_uploads();
  const std::lock_guard guard(uploads.lock);
  uploads.open.insert_or_assign(token, ImportUpload{std::string(last_path_part(name)), part, std::move(file)});
  return token;
}

Result<void> append_import_chunk(std::string_view token, std::string_view data) {
  const auto bytes = TRY(decode_base64_strictly(data));
  auto& uploads = import_uploads();
  const std::lock_guard guard(uploads.lock);
  const auto upload = uploads.open.find(token);
  if (upload == uploads.open.end()) return fail("unknown upload");
  // Counted before writing, so the piece that crosses the limit never reaches the disk.
  upload->second.written += bytes.size();
  if (upload->second.written > kMaxUpload) return fail("file too big");
  return upload->second.file.write(bytes);
}

Result<std::string> finish_import(std::string_view token, std::string_view target) {
  ImportUpload upload;
  {
    auto& uploads = import_uploads();
    const std::lock_guard guard(uploads.lock);
    const auto found = uploads.open.find(token);
    if (found == uploads.open.end()) return fail("unknown upload");
    // Moved out so that the long import runs without the lock; a second call with this token finds
    // nothing.
    upload = std::move(found->second);
    uploads.open.erase(found);
  }
  upload.file.close();
  auto result = import_pack(upload.part_path, upload.name, 0, target);
  std::ignore = remove_file_if_present(upload.part_path);
  return result;
}

void abort_import(std::string_view token) {
  std::optional<ImportUpload> upload;
  {
    auto& uploads = import_uploads();
    const std::lock_guard guard(uploads.lock);
    const auto found = uploads.open.find(token);
    if (found == uploads.open.end()) return;
    upload = std::move(found->second);
    uploads.open.erase(found);
  }
  upload->file.close();
  std::ignore = remove_file_if_present(upload->part_path);
}

}  // namespace mirn
