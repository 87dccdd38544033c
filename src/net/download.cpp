/*
 * Downloads files with a SHA-1 check and decides whether a file on disk can be kept.
 * `download_file` takes the path's lock and passes through `fetch_file` to the retry loop in
 * `fetch_file_matching`, which runs `attempt_download` for each try. Finished downloads and
 * successful hash checks are recorded by path, size and modification time; `file_is_verified` and
 * `file_matches_one_of` consult these records before they hash. `fetch_file` and
 * `fetch_file_matching` take no lock themselves, so their callers must keep two downloads of one
 * path apart.
 */
#include "net/download.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/text.h"
#include "core/cancel.h"
#include "core/files.h"
#include "net/fetch.h"
#include "net/http.h"
#include "net/verified_cache.h"
#include "platform/clock.h"
#include "platform/crypto.h"

namespace mirn {
namespace {

constexpr int kAttempts = 3;
// One pause before each retry, so this needs `kAttempts - 1` entries: the loop reads index 0
// before the second attempt and index 1 before the third.
constexpr Milliseconds kPauses[] = {700ms, 1400ms};

// Times before 1970 become 0. Storing and comparing both go through here, so they agree on the
// value.
std::int64_t since_1970(const platform::FileInfo& info) { return std::max<std::int64_t>(info.modified_ns, 0); }

// An empty list accepts any digest. `file_matches_one_of` wants the opposite and rejects an empty
// list before it gets here.
bool matches_any(std::span<const std::string> sha1s, std::string_view digest) {
  return sha1s.empty() ||
         std::ranges::any_of(sha1s, [&](const std::string& sha1) { return sha1_matches(sha1, digest); });
}

/// Streams the body into "{path}.part", hashing it on the way, and renames it over `path`.
Result<std::string> attempt_download(std::string_view url, const Path& path, std::span<const std::string> sha1s) {
  // Hasher and digest belong to one attempt, so bytes from a broken transfer cannot leak into the
  // next attempt's digest.
  platform::Hasher hasher(platform::DigestKind::kSha1);
  std::string digest;
  const auto fill = [&](platform::File& part) -> Result<void> {
    const HttpStream stream{
        [&](const HttpHead& head) -> Result<void> {
          if (head.status == 200) return {};
          return Failure(Error{fmt::format("{}: HTTP {}", url, head.status), Cause::kHttpStatus, head.status});
        },
        [&](std::string_view piece) -> Result<void> {
          TRY(check_cancelled());
          TRY(part.write(piece));
          hasher.update(piece);
          return {};
        }};
    TRY(download_agent().stream({"GET", std::string(url), {}, {}, true}, stream));
    digest = hasher.finish();
    // Checked inside `fill`, before the rename, so a file with the wrong content never replaces
    // the one at `path`.
    if (!matches_any(sha1s, digest)) return fail("checksum mismatch for {}", path.name());
    return check_cancelled();
  };
  // One replacing rename: a failure at any point leaves the old file as it was and no ".part".
  TRY(replace_file_with(path, fill, {".part", Durability::kCached}));
  return digest;
}

/// Whether another download of the same path, which held the lock before us, left the wanted file.
bool remembered_as(const Path& path, std::string_view sha1) {
  // Without a digest there is nothing to compare, so the file is downloaded again.
  if (sha1.empty()) return false;
  const auto info = platform::file_info(path);
  return info && info->is_file() &&
         verified_entry_matches(path.text(), static_cast<std::int64_t>(info->size), since_1970(*info), sha1);
}

}  // namespace

bool sha1_matches(std::string_view expected, std::string_view actual) {
  return expected.size() == actual.size() && equals_ignore_case(expected, actual);
}

Result<std::string> sha1_file_hex(const Path& path) { return digest_of_file(platform::DigestKind::kSha1, path); }
Result<std::string> sha256_file_hex(const Path& path) { return digest_of_file(platform::DigestKind::kSha256, path); }

Result<void> fetch_file(std::string_view url, const Path& path, std::string_view sha1) {
  // No digest must become an empty list, which accepts anything. A list holding one empty string
  // would match no digest and fail each attempt.
  if (sha1.empty()) return fetch_file_matching(url, path, {});
  const std::string wanted[] = {std::string(sha1)};
  return fetch_file_matching(url, path, wanted);
}

// Retries any failure except cancellation, including HTTP errors and checksum mismatches, and
// reports the error of the last attempt.
Result<void> fetch_file_matching(std::string_view url, const Path& path, std::span<const std::string> sha1s) {
  TRY(check_cancelled());
  TRY(create_directories(path.parent()));
  Error last;
  for (int attempt = 0; attempt < kAttempts; attempt++) {
    TRY(check_cancelled());
    if (attempt > 0) {
      sleep_for(kPauses[attempt - 1]);
      // Catches a cancellation that came during the pause, before another request starts.
      TRY(check_cancelled());
    }
    auto digest = attempt_download(url, path, sha1s);
    if (digest) {
      // Read after the rename, so size and time are those of the final file. If they cannot be
      // read, the download still succeeds and the file just goes unrecorded.
      if (const auto info = platform::file_info(path)) {
        remember_verified_file(path.text(), static_cast<std::int64_t>(info->size), since_1970(*info),
                               std::move(*digest));
      }
      return {};
    }
    if (digest.error().cause == Cause::kCancelled) return Failure(std::move(digest.error()));
    last = std::move(digest.error());
  }
  return Failure(std::move(last));
}

Result<void> download_file(std::string_view url, const Path& path, std::string_view sha1) {
  // Two downloads of one path would fight over its ".part"; the second one finds the first one's file.
  const PathLock turn(path);
  if (remembered_as(path, sha1)) return {};
  return fetch_file(url, path, sha1);
}

std::string repository_sha1_of(std::string_view document) {
  const auto text = trim(document);
  // For 40 hex digits followed by "  lib.jar" this takes the digits. With no separator
  // `find_first_of` gives `npos`, and the minimum takes the whole text.
  const auto word = text.substr(0, std::min(text.find_first_of(" \t\r\n"), text.size()));
  if (word.size() != 40 ||
      !std::ranges::all_of(word, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return {};
  // The letter case stays as served, since `sha1_matches` ignores it.
  return std::string(word);
}

Result<std::string> fetch_repository_sha1(std::string_view url) {
  TRY(check_cancelled());
  const auto response = TRY(api_agent().send({.url = std::string(url), .cancellable = true}));
  if (response.status != 200) {
    return Failure(Error{fmt::format("{}: HTTP {}", url, response.status), Cause::kHttpStatus, response.status});
  }
  auto digest = repository_sha1_of(response.body);
  if (digest.empty()) return fail("{}: no SHA-1 digest", url);
  return digest;
}

// Runs from cheap to costly: file info, size, the record, and only then a full read. With an empty
// `sha1`, existence and size decide alone.
bool file_is_verified(const Path& path, std::string_view sha1, std::int64_t size) {
  const auto info = platform::file_info(path);
  if (!info || info->is_directory()) return false;
  if (size >= 1 && static_cast<std::int64_t>(info->size) != size) return false;
  if (sha1.empty()) return true;
  const auto file_size = static_cast<std::int64_t>(info->size);
  const auto modified = since_1970(*info);
  if (verified_entry_matches(path.text(), file_size, modified, sha1)) return true;
  const auto digest = sha1_file_hex(path);
  if (!digest || !sha1_matches(sha1, *digest)) return false;
  // Size and time were taken before hashing, so a write during the hash that changes either leaves
  // a record that no longer fits the file.
  remember_verified_file(path.text(), file_size, modified, std::string(sha1));
  return true;
}

bool file_matches_one_of(const Path& path, std::span<const std::string> sha1s, std::int64_t size) {
  const auto info = platform::file_info(path);
  if (sha1s.empty() || !info || info->is_directory()) return false;
  const auto file_size = static_cast<std::int64_t>(info->size);
  if (size >= 1 && file_size != size) return false;
  const auto modified = since_1970(*info);
  // The record is tried against each accepted digest first, so hashing happens only when none of
  // them fits.
  for (const auto& sha1 : sha1s) {
    if (verified_entry_matches(path.text(), file_size, modified, sha1)) return true;
  }
  const auto digest = sha1_file_hex(path);
  if (!digest || !matches_any(sha1s, *digest)) return false;
  // Records the digest the file really has, whichever entry of the list it matched.
  remember_verified_file(path.text(), file_size, modified, *digest);
  return true;
}

Result<void> copy_file_atomic(const Path& from, const Path& to) {
  // Cancellation is tested here only before the copy starts.
  TRY(check_cancelled());
  return copy_file(from, to, {".part", Durability::kCached});
}

}  // namespace mirn
