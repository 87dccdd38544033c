#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/environment.h"
#include "platform/linux/os_error.h"

namespace mirn::platform {
namespace {

int descriptor(const Handle& handle) { return static_cast<int>(handle.value()); }

int open_flags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kTruncate:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::kAppend:
      return O_WRONLY | O_CREAT | O_APPEND;
    case OpenMode::kCreateNew:
      return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kFile;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  return FileKind::kOther;
}

std::int64_t nanoseconds_of(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// A dangling link still exists: it is described by itself, so that it can be removed.
Result<FileInfo> info_at(int folder, const char* name) {
  struct stat link {};
  if (fstatat(folder, name, &link, AT_SYMLINK_NOFOLLOW) != 0) return os_failure();
  FileInfo info;
  info.is_link = S_ISLNK(link.st_mode);
  struct stat target = link;
  if (info.is_link && fstatat(folder, name, &target, 0) != 0) target = link;
  info.kind = kind_of(target.st_mode);
  info.size = static_cast<std::uint64_t>(target.st_size);
  info.modified_ns = nanoseconds_of(target.st_mtim);
  return info;
}

}  // namespace

Result<File> File::open(const Path& path, OpenMode mode) {
  const int fd = retry_interrupted([&] { return ::open(path.text().c_str(), open_flags(mode) | O_CLOEXEC, 0666); });
  if (fd < 0) return os_failure();
  return File(Handle(fd));
}

Result<std::size_t> File::read(std::span<char> buffer) {
  const auto count = retry_interrupted([&] { return ::read(descriptor(handle_), buffer.data(), buffer.size()); });
  if (count < 0) return os_failure();
  return static_cast<std::size_t>(count);
}

Result<void> File::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto count = retry_interrupted([&] { return ::write(descriptor(handle_), bytes.data(), bytes.size()); });
    if (count < 0) return os_failure();
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return {};
}

Result<void> File::seek(std::uint64_t offset) {
  if (lseek(descriptor(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) return os_failure();
  return {};
}

Result<std::uint64_t> File::size() const {
  struct stat status {};
  if (fstat(descriptor(handle_), &status) != 0) return os_failure();
  return static_cast<std::uint64_t>(status.st_size);
}

Result<FileIdentity> File::identity() const {
  struct stat status {};
  if (fstat(descriptor(handle_), &status) != 0) return os_failure();
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

Result<void> File::sync() {
  if (retry_interrupted([&] { return fsync(descriptor(handle_)); }) != 0) return os_failure();
  return {};
}

Result<FileInfo> file_info(const Path& path) { return info_at(AT_FDCWD, path.text().c_str()); }

Result<std::vector<DirectoryEntry>> list_directory(const Path& folder) {
  return list_directory(folder, [](std::string_view) { return true; });
}

Result<std::vector<DirectoryEntry>> list_directory(const Path& folder,
                                                   const std::function<bool(std::string_view)>& looked_at) {
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(opendir(folder.text().c_str()), closedir);
  if (!stream) return os_failure();
  std::vector<DirectoryEntry> entries;
  for (;;) {
    errno = 0;
    // Safe on a stream that no other thread reads.
    const dirent* entry = readdir(stream.get());  // NOLINT(concurrency-mt-unsafe)
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    auto path = folder.child(name);
    if (!path) continue;
    DirectoryEntry item;
    if (looked_at(name)) {
      // Gone meanwhile, or not ours to look at: the header promises to leave such entries out.
      auto info = info_at(dirfd(stream.get()), entry->d_name);
      if (!info) continue;
      static_cast<FileInfo&>(item) = *info;
    }
    item.path = std::move(*path);
    item.name = std::string(name);
    entries.push_back(std::move(item));
  }
  if (errno != 0) return os_failure();
  return entries;
}

Result<void> create_directory(const Path& folder) {
  if (mkdir(folder.text().c_str(), 0777) != 0) return os_failure();
  return {};
}

Result<void> remove_file(const Path& file) {
  if (unlink(file.text().c_str()) != 0) return os_failure();
  return {};
}

Result<void> remove_directory(const Path& folder) {
  // A link to a folder is a file to the system.
  if (rmdir(folder.text().c_str()) != 0) {
    const int code = errno;
    if (code != ENOTDIR || unlink(folder.text().c_str()) != 0) return os_failure(code);
  }
  return {};
}

Result<void> rename_replacing(const Path& from, const Path& to) {
  if (rename(from.text().c_str(), to.text().c_str()) != 0) return os_failure();
  return {};
}

Result<void> rename_to_new(const Path& from, const Path& to) {
  if (renameat2(AT_FDCWD, from.text().c_str(), AT_FDCWD, to.text().c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return os_failure();
  // Some file systems cannot rename without replacing; a hard link refuses a taken name the same way.
  struct stat status {};
  if (stat(from.text().c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    if (access(to.text().c_str(), F_OK) == 0) return os_failure(EEXIST);
    if (rename(from.text().c_str(), to.text().c_str()) != 0) return os_failure();
    return {};
  }
  if (link(from.text().c_str(), to.text().c_str()) != 0) return os_failure();
  return remove_file(from);
}

Result<Path> canonical_path(const Path& path) {
  const std::unique_ptr<char, void (*)(void*)> resolved(realpath(path.text().c_str(), nullptr), free);
  if (!resolved) return os_failure();
  return Path(resolved.get());
}

Result<void> make_executable(const Path& file) {
  struct stat status {};
  if (stat(file.text().c_str(), &status) != 0) return os_failure();
  // Whoever may read it may also run it, as a fresh download of a runtime expects.
  const mode_t readers = status.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  if (chmod(file.text().c_str(), (status.st_mode & 07777) | (readers >> 2) | S_IXUSR) != 0) return os_failure();
  return {};
}

Result<void> create_link(const Path& link, std::string_view target) {
  if (symlink(std::string(target).c_str(), link.text().c_str()) != 0) return os_failure();
  return {};
}

Path temp_directory() {
  auto folder = environment_variable("TMPDIR").value_or("");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return Path(folder.empty() ? "/tmp" : folder);
}

}  // namespace mirn::platform
