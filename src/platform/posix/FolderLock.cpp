#include "platform/system/FolderLock.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const kFolderLockFileName = ".kestrin.lock";

namespace {

// Handles are descriptors moved up by one, so that descriptor 0 is still a handle.
FolderLockHandle HandleOf(int fd) { return static_cast<FolderLockHandle>(fd) + 1; }
int DescriptorOf(FolderLockHandle handle) { return static_cast<int>(handle - 1); }

constexpr int kOpenFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// A new lock file may be written (and so locked) by whoever may write the folder, and
// read by nobody but its owner: a read lock is the one a mere reader could take.
void ShapeNewLockFile(int fd, const struct stat& folder) {
  (void)!fchown(fd, static_cast<uid_t>(-1), folder.st_gid);  // not a member of the group: keeps its own
  fchmod(fd, S_IRUSR | S_IWUSR | (folder.st_mode & (S_IWGRP | S_IWOTH)));
}

// Opens the lock file in `folderFd`, creating it when missing; -1 with errno.
int OpenLockFile(int folderFd, const struct stat& folder) {
  const int created = openat(folderFd, kFolderLockFileName, kOpenFlags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
  if (created >= 0) {
    ShapeNewLockFile(created, folder);
    return created;
  }
  if (errno != EEXIST) return -1;
  return openat(folderFd, kFolderLockFileName, kOpenFlags);
}

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;  // l_start 0, l_len 0: the whole file, however long
}

// What holds the lock when a write lock was refused: a queue run holds a write lock;
// a read lock can only be a reader's.
TFolderLockResult WhoHolds(int fd, std::string& problem, const std::string& path) {
  struct flock holder = WholeFile(F_WRLCK);
  if (fcntl(fd, F_OFD_GETLK, &holder) == 0 && holder.l_type == F_RDLCK) {
    problem = "The lock file \"" + path + "\" is held by a process that may only read it.";
    return flUnavailable;
  }
  return flHeldElsewhere;  // a writer's lock, or one given up since the refusal
}

// Takes the write lock on the opened lock file `fd`, which it keeps on success and
// closes otherwise.
TFolderLockResult LockOpenFile(int fd, const std::string& path, FolderLockHandle& handle, std::string& problem) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    problem = "The lock file \"" + path + "\" is not a regular file.";
    return flUnavailable;
  }
  struct flock lock = WholeFile(F_WRLCK);
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) {
    handle = HandleOf(fd);
    return flTaken;
  }
  const int lockError = errno;
  TFolderLockResult result = flUnavailable;
  if (lockError == EAGAIN || lockError == EACCES) {
    result = WhoHolds(fd, problem, path);
  } else {
    problem = "The lock file \"" + path + "\" cannot be locked: " + strerror(lockError) + ".";
  }
  close(fd);
  return result;
}

// On a read-only file system nobody may change the folder, nor make the lock file in
// it: every run there meets at an exclusive lock on the folder itself instead.
TFolderLockResult LockReadOnlyFolder(const std::string& folder, FolderLockHandle& handle, std::string& problem) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    handle = HandleOf(fd);
    return flTaken;
  }
  const int error = errno;
  if (fd >= 0) close(fd);
  if (error == EWOULDBLOCK) return flHeldElsewhere;
  problem = "The read-only folder \"" + folder + "\" cannot be locked: " + strerror(error) + ".";
  return flUnavailable;
}

}  // namespace

TFolderLockResult LockFolder(const std::string& folder, FolderLockHandle& handle, std::string& problem) {
  handle = 0;
  problem.clear();
  const std::string path = folder + (folder.ends_with('/') ? "" : "/") + kFolderLockFileName;
  // O_PATH: a folder the user may enter and write but not list can hold the file too.
  const int folderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return flNoFolder;  // as the listing sees it: nothing to print
    problem = "The folder of the lock file \"" + path + "\" cannot be opened: " + strerror(errno) + ".";
    return flUnavailable;
  }
  struct stat folderStatus {};
  const int fd = fstat(folderFd, &folderStatus) == 0 ? OpenLockFile(folderFd, folderStatus) : -1;
  const int openError = errno;
  close(folderFd);
  if (fd < 0 && openError == EROFS) return LockReadOnlyFolder(folder, handle, problem);
  if (fd < 0) {
    problem = "The lock file \"" + path + "\" cannot be opened for writing: " + strerror(openError) + ".";
    return flUnavailable;
  }
  return LockOpenFile(fd, path, handle, problem);
}

bool UnlockFolder(FolderLockHandle handle) {
  if (handle <= 0) return false;
  return close(DescriptorOf(handle)) == 0;
}
