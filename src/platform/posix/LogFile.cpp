#include "platform/system/LogFile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// O_NONBLOCK keeps a FIFO planted at the log's place from stopping the program; it
// does nothing to regular files.
constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr mode_t kCreateMode = 0666;

int OpenNoFollow(const char* path) {
  int fd;
  do {
    fd = open(path, kOpenFlags, kCreateMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Length of the folder part of `path` including its last slash; 0 when it has none.
size_t FolderLength(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? static_cast<size_t>(slash - path) + 1 : 0;
}

bool IsPlainName(const char* name) {
  return name[0] != '\0' && strchr(name, '/') == nullptr && strcmp(name, ".") != 0 &&
         strcmp(name, "..") != 0;
}

// The symbolic link at `path` may only lead to a file directly in the link's own
// folder; its target is opened without following any further link.
int OpenLinkTargetInFolder(const char* path) {
  char target[PATH_MAX];
  const ssize_t length = readlink(path, target, sizeof target - 1);
  if (length <= 0) return -1;
  target[length] = '\0';

  const size_t folderLength = FolderLength(path);
  const char* name = target;
  if (target[0] == '/') {
    if (folderLength == 0 || strncmp(target, path, folderLength) != 0) return -1;
    name = target + folderLength;
  }
  if (!IsPlainName(name)) return -1;

  char resolved[PATH_MAX];
  const size_t nameLength = strlen(name);
  if (folderLength + nameLength + 1 > sizeof resolved) return -1;
  memcpy(resolved, path, folderLength);
  memcpy(resolved + folderLength, name, nameLength + 1);
  return OpenNoFollow(resolved);
}

bool IsRegularFile(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Holds other writers off: a write lock on the whole file, released by close.
bool LockForWriting(int fd) {
  struct flock lock;
  memset(&lock, 0, sizeof lock);
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int result;
  do {
    result = fcntl(fd, F_SETLK, &lock);
  } while (result < 0 && errno == EINTR);
  return result == 0;
}

bool WriteAll(int fd, const char* text, size_t textLength, const char* ending,
              size_t endingLength) {
  iovec parts[2] = {{const_cast<char*>(text), textLength},
                    {const_cast<char*>(ending), endingLength}};
  iovec* next = parts;
  int remaining = 2;
  size_t written = 0;
  for (;;) {
    while (remaining > 0 && written >= next->iov_len) {
      written -= next->iov_len;
      ++next;
      --remaining;
    }
    if (remaining == 0) return true;
    next->iov_base = static_cast<char*>(next->iov_base) + written;
    next->iov_len -= written;
    const ssize_t result = writev(fd, next, remaining);
    if (result < 0 && errno == EINTR) {
      written = 0;
      continue;
    }
    if (result <= 0) return false;
    written = static_cast<size_t>(result);
  }
}

}  // namespace

bool AppendToLogFile(const char* path, const char* text, size_t textLength, const char* ending,
                     size_t endingLength) {
  if (path == nullptr || path[0] == '\0') return false;
  const int savedErrno = errno;
  int fd = OpenNoFollow(path);
  if (fd < 0 && errno == ELOOP) fd = OpenLinkTargetInFolder(path);
  bool written = false;
  if (fd >= 0) {
    written = IsRegularFile(fd) && LockForWriting(fd) &&
              WriteAll(fd, text, textLength, ending, endingLength);
    close(fd);
  }
  errno = savedErrno;
  return written;
}
