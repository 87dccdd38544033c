// Preloaded into a launcher to fail, or end the process at, its Nth file operation: each open for writing, first
// write, rename and sync of a file below one of the folders in MIRN_FAULTS_UNDER (separated by ':'), counted while
// the file MIRN_FAULTS_ARM exists. Later writes to an open file fail and end alike, so only the first counts. The
// count so far is kept in MIRN_FAULTS_COUNT, so that a first run can learn how many there are. With
// MIRN_FAULTS_PROCESS, only a process with that word among its arguments counts.
//   MIRN_FAULTS_AT=N (0 only counts), MIRN_FAULTS_MODE=fail|kill
// Apart from that, MIRN_FAULTS_HOLD_RENAME names a file and MIRN_FAULTS_HOLD a named pipe: the first rename of that
// file waits until a writer has opened the pipe and closed it again, so that a test can act between two steps.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum { kMaxFiles = 65536 };

static atomic_bool watched[kMaxFiles];
static atomic_bool written[kMaxFiles];
static atomic_long counted;

static const char* setting(const char* name) {
  const char* value = getenv(name);
  return value && *value ? value : NULL;
}

// Log files are written by any thread at any time, so they would make the count differ from run to run.
static int is_watched_path(const char* path) {
  const char* under = setting("MIRN_FAULTS_UNDER");
  if (!under || !path || strstr(path, "/logs/") || strstr(path, ".log")) return 0;
  for (const char* folder = under; *folder;) {
    const char* end = strchr(folder, ':');
    const size_t length = end ? (size_t)(end - folder) : strlen(folder);
    if (length > 0 && strncmp(path, folder, length) == 0) return 1;
    folder += length + (end ? 1 : 0);
  }
  return 0;
}

static int is_watched_file(int fd) { return fd >= 0 && fd < kMaxFiles && atomic_load(&watched[fd]); }

static int is_first_write(int fd) { return is_watched_file(fd) && !atomic_exchange(&written[fd], 1); }

static int is_counted_process(void) {
  static int counted_process = -1;
  if (counted_process >= 0) return counted_process;
  const char* word = setting("MIRN_FAULTS_PROCESS");
  if (!word) return counted_process = 1;
  char arguments[4096];
  const int in = (int)syscall(SYS_openat, AT_FDCWD, "/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  const long length = in < 0 ? 0 : syscall(SYS_read, in, arguments, sizeof arguments - 1);
  if (in >= 0) syscall(SYS_close, in);
  counted_process = 0;
  arguments[length > 0 ? length : 0] = 0;
  for (long at = 0; at < length; at += (long)strlen(arguments + at) + 1) {
    if (strcmp(arguments + at, word) == 0) counted_process = 1;
  }
  return counted_process;
}

static void keep_count(long count) {
  const char* file = setting("MIRN_FAULTS_COUNT");
  if (!file) return;
  char text[32];
  const int length = snprintf(text, sizeof text, "%ld\n", count);
  // Straight to the kernel, so that keeping the count is not an operation of its own.
  const int out = (int)syscall(SYS_openat, AT_FDCWD, file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return;
  if (syscall(SYS_write, out, text, (size_t)length) < 0) {
  }
  syscall(SYS_close, out);
}

// True when this operation is the one to fail; never returns when it is the one to end the process at.
static int strikes(void) {
  const char* arm = setting("MIRN_FAULTS_ARM");
  struct stat info;
  if (!arm || !is_counted_process() || syscall(SYS_newfstatat, AT_FDCWD, arm, &info, 0) != 0) return 0;
  const long count = atomic_fetch_add(&counted, 1) + 1;
  keep_count(count);
  const char* at = setting("MIRN_FAULTS_AT");
  if (!at || atol(at) != count) return 0;
  const char* mode = setting("MIRN_FAULTS_MODE");
  if (mode && strcmp(mode, "kill") == 0) {
    syscall(SYS_kill, getpid(), SIGKILL);
  }
  return 1;
}

static atomic_bool held;

static void hold_before_rename(const char* from) {
  const char* file = setting("MIRN_FAULTS_HOLD_RENAME");
  const char* pipe = setting("MIRN_FAULTS_HOLD");
  if (!file || !pipe || !from || strcmp(file, from) != 0 || atomic_exchange(&held, 1)) return;
  // Opening the pipe for reading waits for the writer; reading to the end waits until it closes.
  const int in = (int)syscall(SYS_openat, AT_FDCWD, pipe, O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  char byte;
  while (syscall(SYS_read, in, &byte, 1) > 0) {
  }
  syscall(SYS_close, in);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

static int opened(int fd, const char* path, int flags) {
  if (fd >= 0 && fd < kMaxFiles) {
    atomic_store(&watched[fd], writes(flags) && is_watched_path(path));
    atomic_store(&written[fd], 0);
  }
  return fd;
}

static int refuse(int error) {
  errno = error;
  return -1;
}

#define OPEN_MODE(flags, mode)           \
  mode_t mode = 0;                       \
  if ((flags) & (O_CREAT | O_TMPFILE)) { \
    va_list list;                        \
    va_start(list, flags);               \
    mode = va_arg(list, mode_t);         \
    va_end(list);                        \
  }

int open(const char* path, int flags, ...) {
  OPEN_MODE(flags, mode);
  if (writes(flags) && is_watched_path(path) && strikes()) return refuse(EIO);
  return opened(NEXT(open)(path, flags, mode), path, flags);
}

int open64(const char* path, int flags, ...) {
  OPEN_MODE(flags, mode);
  if (writes(flags) && is_watched_path(path) && strikes()) return refuse(EIO);
  return opened(NEXT(open64)(path, flags, mode), path, flags);
}

int openat(int folder, const char* path, int flags, ...) {
  OPEN_MODE(flags, mode);
  if (writes(flags) && is_watched_path(path) && strikes()) return refuse(EIO);
  return opened(NEXT(openat)(folder, path, flags, mode), path, flags);
}

int creat(const char* path, mode_t mode) { return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode); }

int close(int fd) {
  if (fd >= 0 && fd < kMaxFiles) atomic_store(&watched[fd], 0);
  return NEXT(close)(fd);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (is_first_write(fd) && strikes()) return refuse(ENOSPC);
  return NEXT(write)(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  if (is_first_write(fd) && strikes()) return refuse(ENOSPC);
  return NEXT(pwrite)(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
  if (is_first_write(fd) && strikes()) return refuse(ENOSPC);
  return NEXT(pwrite64)(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  if (is_first_write(fd) && strikes()) return refuse(ENOSPC);
  return NEXT(writev)(fd, parts, count);
}

int fsync(int fd) {
  if (is_watched_file(fd) && strikes()) return refuse(EIO);
  return NEXT(fsync)(fd);
}

int fdatasync(int fd) {
  if (is_watched_file(fd) && strikes()) return refuse(EIO);
  return NEXT(fdatasync)(fd);
}

int rename(const char* from, const char* to) {
  hold_before_rename(from);
  if ((is_watched_path(from) || is_watched_path(to)) && strikes()) return refuse(EIO);
  return NEXT(rename)(from, to);
}

int renameat(int from_folder, const char* from, int to_folder, const char* to) {
  hold_before_rename(from);
  if ((is_watched_path(from) || is_watched_path(to)) && strikes()) return refuse(EIO);
  return NEXT(renameat)(from_folder, from, to_folder, to);
}

int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned int flags) {
  hold_before_rename(from);
  if ((is_watched_path(from) || is_watched_path(to)) && strikes()) return refuse(EIO);
  return NEXT(renameat2)(from_folder, from, to_folder, to, flags);
}
