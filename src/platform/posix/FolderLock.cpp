#include "platform/FolderLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Handles are descriptors moved up by one, so that descriptor 0 is still a handle.
FolderLockHandle HandleOf(int fd) { return static_cast<FolderLockHandle>(fd) + 1; }
int DescriptorOf(FolderLockHandle handle) { return static_cast<int>(handle - 1); }

}  // namespace

TFolderLockResult LockFolder(const std::string& folder, FolderLockHandle& handle) {
  handle = 0;
  // O_DIRECTORY: only a folder is opened, so nothing planted in its place can block.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return flUnavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    handle = HandleOf(fd);
    return flTaken;
  }
  const int error = errno;
  close(fd);
  return error == EWOULDBLOCK ? flHeldElsewhere : flUnavailable;
}

bool UnlockFolder(FolderLockHandle handle) {
  if (handle <= 0) return false;
  return close(DescriptorOf(handle)) == 0;
}
