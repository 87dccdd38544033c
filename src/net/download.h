#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"

// Verified downloads. Files arrive through "{path}.part", are hashed as they stream in and are renamed over their
// target in one step. Any thread may call these; each polls the calling thread's cancel token ("cancelled").

namespace mirn {

/// One file of a parallel download. An empty `sha1` accepts any content; a `size` of 0 or less is not tested.
struct DownloadTask {
  std::string url;
  Path path;
  std::string sha1;
  std::int64_t size = 0;
  /// With no `sha1`: the address of the digest that the repository keeps beside the file. A file already there is
  /// taken as it is; a new one must match that digest.
  std::string sha1_url;
  /// With no `sha1`, in place of `sha1_url`: digests of which the file must match one, the one there too.
  std::vector<std::string> checksums;
};

/// GETs `url` through the download agent into `path`, in up to three attempts 0.7 s and 1.4 s apart. Fails with
/// "checksum mismatch for {file name}" when `sha1` is given and differs, with "{url}: HTTP {status}" for a status
/// other than 200, or with the transport's or the system's text. Leaves no `.part` file behind. Downloads of one
/// path take turns. On success the file is remembered as verified.
Result<void> download_file(std::string_view url, const Path& path, std::string_view sha1);

/// The digest that a maven repository serves as "{file}.sha1": 40 hex digits, maybe followed by the file's name.
/// Fails with "{url}: HTTP {status}", the transport's text or "{url}: no SHA-1 digest".
Result<std::string> fetch_repository_sha1(std::string_view url);
/// The first word of such a document when it is a SHA-1 in hex; empty otherwise.
std::string repository_sha1_of(std::string_view document);

/// Whether the file is there, has `size` and matches `sha1`. An unchanged file that matched before costs no hashing.
bool file_is_verified(const Path& path, std::string_view sha1, std::int64_t size);
/// The same for a file that must match one of `sha1s`, which none do when there are none; hashes it at most once.
bool file_matches_one_of(const Path& path, std::span<const std::string> sha1s, std::int64_t size);

/// Writes verified-files.json if something changed since the last save. Failures are tried again next time.
void save_verified_cache();
/// Forgets every verified file, so that each is hashed again.
void clear_verified_cache();

Path verified_cache_path();

/// Same length and equal ignoring ASCII case.
bool sha1_matches(std::string_view expected, std::string_view actual);

Result<std::string> sha1_file_hex(const Path& path);
Result<std::string> sha256_file_hex(const Path& path);

/// Replaces `to` with a copy of `from` through "{to}.part". Creates no folders.
Result<void> copy_file_atomic(const Path& from, const Path& to);

/// The form of a parallel download's progress: called after every finished task, from the worker that finished it.
using DownloadProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

/// Through the throttled `emit_status`, which drops steps that come too fast.
DownloadProgress status_progress(std::string stage);
/// The page event `status` after every task, unthrottled.
DownloadProgress status_event_progress(std::string stage);

/// Runs the tasks on `workers` threads, which carry the caller's cancel token, skipping files that are verified
/// already. Returns when every worker has ended, after saving the verified-files cache. Fails with "cancelled", or
/// with "{n} downloads failed, first: {text}". Tasks that name one path twice are fetched one after the other.
Result<void> download_parallel(std::vector<DownloadTask> tasks, std::size_t workers,
                               const DownloadProgress& progress = {});

/// The launch's asset objects: 16 workers, "Downloading assets".
Result<void> download_parallel_assets(std::vector<DownloadTask> tasks);
/// The warm-up's asset objects: 8 workers, no progress.
Result<void> download_parallel_warmup(std::vector<DownloadTask> tasks);

}  // namespace mirn
