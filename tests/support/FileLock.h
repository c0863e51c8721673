// Locks a whole file as another process would hold it (Linux): an open file description
// lock, which conflicts with the program's even within this process. Linux tests only.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

// Opens `path` with `openFlags` (O_CREAT made owner-only) and takes a lock of `type`
// (F_WRLCK, which needs the file open for writing, or F_RDLCK, which needs it open
// for reading) without waiting. The descriptor, to close when done; -1 when the open
// or the lock was refused.
inline int LockWholeFile(const std::string& path, int openFlags, short type) {
  const int fd = open(path.c_str(), openFlags | O_CLOEXEC, 0600);
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  if (fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}
