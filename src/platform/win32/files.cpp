#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/environment.h"
#include "platform/win32/handles.h"
#include "platform/win32/os_error.h"
#include "platform/win32/wide.h"

namespace mirn::platform {
namespace {

// Others may read, write, rename and delete the file while it is open, as on Linux.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr std::int64_t kUnixEpochIn100ns = 116'444'736'000'000'000;

std::int64_t unix_ns(FILETIME time) {
  const auto ticks = (std::int64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  return (ticks - kUnixEpochIn100ns) * 100;
}

bool is_link_tag(DWORD attributes, DWORD tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

FileInfo info_of(DWORD attributes, std::uint64_t size, FILETIME modified) {
  FileInfo info;
  info.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::kDirectory : FileKind::kFile;
  if (attributes & FILE_ATTRIBUTE_DEVICE) info.kind = FileKind::kOther;
  info.size = info.kind == FileKind::kFile ? size : 0;
  info.modified_ns = unix_ns(modified);
  return info;
}

// Follows the link; the attributes alone describe the link itself.
Result<FileInfo> target_info(const std::wstring& path) {
  const auto file = owned(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return os_failure();
  BY_HANDLE_FILE_INFORMATION data;
  if (!GetFileInformationByHandle(raw(file), &data)) return os_failure();
  return info_of(data.dwFileAttributes, (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
                 data.ftLastWriteTime);
}

struct CloseSearch {
  void operator()(HANDLE search) const { FindClose(search); }
};
using Search = std::unique_ptr<void, CloseSearch>;

Search owned_search(HANDLE search) { return Search(search == INVALID_HANDLE_VALUE ? nullptr : search); }

DWORD reparse_tag(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  const auto search = owned_search(FindFirstFileW(path.c_str(), &found));
  return search ? found.dwReserved0 : 0;
}

Result<FileInfo> link_info(const std::wstring& path, FileInfo own) {
  auto info = target_info(path);
  // A link whose target is gone is still there to be removed.
  if (!info) own.kind = FileKind::kOther;
  auto result = info ? *info : own;
  result.is_link = true;
  return result;
}

std::string joined_text(const Path& folder, std::wstring_view name) {
  auto text = folder.text();
  if (!text.empty() && text.back() != '\\' && text.back() != '/') text += '\\';
  return text + from_wide(name);
}

constexpr int kRenameAttempts = 60;
// Declared by newer headers only.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Replaces the target even while it is open, as Linux does; NTFS on Windows 10 can, other file systems and Wine
// cannot.
bool rename_with_posix_rules(const std::wstring& source, const std::wstring& target) {
  const auto file = owned(CreateFileW(source.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return false;
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
  auto& info = *reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  const DWORD flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  std::memcpy(&info, &flags, sizeof flags);
  info.FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(info.FileName, target.data(), info.FileNameLength);
  if (!SetFileInformationByHandle(raw(file), kFileRenameInfoEx, &info, static_cast<DWORD>(buffer.size()))) return false;
  FlushFileBuffers(raw(file));
  return true;
}

}  // namespace

Result<File> File::open(const Path& path, OpenMode mode) {
  DWORD access = GENERIC_WRITE | FILE_READ_ATTRIBUTES;
  DWORD disposition = OPEN_EXISTING;
  switch (mode) {
    case OpenMode::kRead:
      access = GENERIC_READ;
      break;
    case OpenMode::kTruncate:
      disposition = CREATE_ALWAYS;
      break;
    case OpenMode::kAppend:
      // Appending is one step of the system, so lines of several writers never overlap.
      access = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
      disposition = OPEN_ALWAYS;
      break;
    case OpenMode::kCreateNew:
      disposition = CREATE_NEW;
      break;
  }
  auto handle = owned(
      CreateFileW(long_path(path).c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) return os_failure();
  return File(std::move(handle));
}

Result<std::size_t> File::read(std::span<char> buffer) {
  const auto size = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
  DWORD done = 0;
  if (!ReadFile(raw(handle_), buffer.data(), size, &done, nullptr)) {
    const auto code = GetLastError();
    // The writing end of a pipe has closed.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    return os_failure(code);
  }
  return done;
}

Result<void> File::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
    DWORD done = 0;
    if (!WriteFile(raw(handle_), bytes.data(), size, &done, nullptr)) return os_failure();
    bytes.remove_prefix(done);
  }
  return {};
}

Result<void> File::seek(std::uint64_t offset) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(raw(handle_), position, nullptr, FILE_BEGIN)) return os_failure();
  return {};
}

Result<std::uint64_t> File::size() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(raw(handle_), &size)) return os_failure();
  return static_cast<std::uint64_t>(size.QuadPart);
}

Result<FileIdentity> File::identity() const {
  BY_HANDLE_FILE_INFORMATION data;
  if (!GetFileInformationByHandle(raw(handle_), &data)) return os_failure();
  return FileIdentity{data.dwVolumeSerialNumber, (std::uint64_t{data.nFileIndexHigh} << 32) | data.nFileIndexLow};
}

Result<void> File::sync() {
  if (!FlushFileBuffers(raw(handle_))) return os_failure();
  return {};
}

Result<FileInfo> file_info(const Path& path) {
  const auto wide = long_path(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return os_failure();
  const auto info = info_of(data.dwFileAttributes, (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
                            data.ftLastWriteTime);
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !is_link_tag(data.dwFileAttributes, reparse_tag(wide)))
    return info;
  return link_info(wide, info);
}

Result<std::vector<DirectoryEntry>> list_directory(const Path& folder) {
  const auto pattern = long_path(folder) + L"\\*";
  WIN32_FIND_DATAW found;
  const auto search = owned_search(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                                    nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!search) return os_failure();
  std::vector<DirectoryEntry> entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    DirectoryEntry entry;
    static_cast<FileInfo&>(entry) = info_of(
        found.dwFileAttributes, (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow, found.ftLastWriteTime);
    entry.path = Path(joined_text(folder, name));
    entry.name = from_wide(name);
    if (is_link_tag(found.dwFileAttributes, found.dwReserved0)) {
      static_cast<FileInfo&>(entry) = *link_info(long_path(entry.path), entry);
    }
    entries.push_back(std::move(entry));
  } while (FindNextFileW(search.get(), &found));
  if (const auto code = GetLastError(); code != ERROR_NO_MORE_FILES) return os_failure(code);
  return entries;
}

Result<std::vector<DirectoryEntry>> list_directory(const Path& folder,
                                                   const std::function<bool(std::string_view)>& /*looked_at*/) {
  return list_directory(folder);
}

Result<void> create_directory(const Path& folder) {
  if (!CreateDirectoryW(long_path(folder).c_str(), nullptr)) return os_failure();
  return {};
}

Result<void> remove_file(const Path& file) {
  const auto wide = long_path(file);
  if (DeleteFileW(wide.c_str())) return {};
  const auto code = GetLastError();
  // Linux deletes read-only files too, and the game's installers leave some.
  const auto attributes = GetFileAttributesW(wide.c_str());
  if (code != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY))
    return os_failure(code);
  SetFileAttributesW(wide.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  if (!DeleteFileW(wide.c_str())) return os_failure();
  return {};
}

Result<void> remove_directory(const Path& folder) {
  if (!RemoveDirectoryW(long_path(folder).c_str())) return os_failure();
  return {};
}

Result<void> rename_replacing(const Path& from, const Path& to) {
  const auto source = long_path(from);
  const auto target = long_path(to);
  if (rename_with_posix_rules(source, target)) return {};
  // The classic rename refuses to replace a file that somebody has open, and readers close theirs soon.
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    const auto code = GetLastError();
    if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == kRenameAttempts)
      return os_failure(code);
    Sleep(attempt < 10 ? 1 : 10);
  }
}

Result<void> rename_to_new(const Path& from, const Path& to) {
  if (!MoveFileExW(long_path(from).c_str(), long_path(to).c_str(), MOVEFILE_WRITE_THROUGH)) return os_failure();
  return {};
}

Result<Path> canonical_path(const Path& path) {
  const auto file = owned(CreateFileW(long_path(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return os_failure();
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const auto size = GetFinalPathNameByHandleW(raw(file), final.data(), static_cast<DWORD>(final.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0) break;
    if (size < final.size()) return Path(without_long_prefix({final.data(), size}));
    final.resize(size);
  }
  // Wine gives no final path past 260 characters; the full one still resolves the relative pieces and short names.
  const auto full = long_path(path);
  std::wstring resolved(full.size() + MAX_PATH, L'\0');
  const auto size = GetLongPathNameW(full.c_str(), resolved.data(), static_cast<DWORD>(resolved.size()));
  if (size == 0 || size >= resolved.size()) return os_failure();
  return Path(without_long_prefix({resolved.data(), size}));
}

Result<void> make_executable(const Path&) { return {}; }

Result<void> create_link(const Path&, std::string_view) { return {}; }

Path temp_directory() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  for (;;) {
    const auto size = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (size < folder.size()) {
      folder.resize(size);
      break;
    }
    folder.resize(size);
  }
  // Some versions refuse a variable longer than MAX_PATH; the same variables, in the system's order, have no limit.
  for (const auto* name : {"TMP", "TEMP", "USERPROFILE"}) {
    if (!folder.empty()) break;
    if (const auto value = environment_variable(name); value && !value->empty()) folder = long_path(Path(*value));
  }
  // "C:\Temp\" to "C:\Temp", but "C:\" stays.
  if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return Path(without_long_prefix(folder));
}

}  // namespace mirn::platform
