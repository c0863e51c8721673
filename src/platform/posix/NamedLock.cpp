/*
 * Provides a lock between processes, named by a file in a private folder of the current user.
 * CreateNamedObject opens or creates that file and tries an exclusive, non-blocking flock. When
 * another open already holds the lock, it still returns a handle but sets alreadyExists, so the
 * caller learns that the name is taken. The folder is the first private one among XDG_RUNTIME_DIR,
 * /run/user/<uid> and a 0700 folder it creates under /tmp. CloseNamedObject closes the descriptor,
 * which gives up a flock held through it.
 */
#include "platform/system/NamedLock.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/PathUtils.h"

namespace {

// Handles are descriptors moved up by one, so that descriptor 0 (a process started
// with its standard input closed) is still a handle.
NamedObjectHandle HandleOf(int fd) { return static_cast<NamedObjectHandle>(fd) + 1; }
// Reverses HandleOf: handle 1 is descriptor 0.
int DescriptorOf(NamedObjectHandle handle) { return static_cast<int>(handle - 1); }

bool IsPrivateFolder(const struct stat& status) {
  // A directory owned by the effective user with no group or other permission bits.
  return S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 077) == 0;
}

// `folder` with a trailing delimiter when it is a private folder of this user (not a
// link), else empty.
std::string IfPrivate(const std::string& folder) {
  struct stat status {};
  // lstat refuses a link in the folder's place instead of following it; relative paths are refused
  // too.
  if (folder.empty() || folder[0] != '/' || lstat(folder.c_str(), &status) != 0 || !IsPrivateFolder(status)) return {};
  return IncludeTrailingPathDelimiter(folder);
}

std::string RuntimeFolderFromEnvironment() {
  const char* value = std::getenv("XDG_RUNTIME_DIR");
  return value == nullptr ? std::string() : IfPrivate(value);
}

std::string RuntimeFolderOfUser() { return IfPrivate("/run/user/" + std::to_string(geteuid())); }

std::string FallbackFolder() {
  const std::string folder = "/tmp/kestrin-" + std::to_string(geteuid());
  // An existing folder is accepted only if IfPrivate finds it owned by this user and closed to
  // everyone else.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  return IfPrivate(folder);
}

bool IsOwnPlainFile(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid();
}

}  // namespace

std::string NamedObjectFolder() {
  // Tried in order, and the first nonempty result wins, so FallbackFolder's mkdir runs only when
  // both runtime folders fail.
  for (const auto& candidate : {RuntimeFolderFromEnvironment, RuntimeFolderOfUser, FallbackFolder}) {
    if (std::string folder = candidate(); !folder.empty()) return folder;
  }
  return std::string();
}

NamedObjectHandle CreateNamedObject(const std::string& name, bool& alreadyExists, std::string& problem) {
  alreadyExists = false;
  problem.clear();
  const std::string folder = NamedObjectFolder();
  // A name holding a delimiter could reach outside the folder, so it is refused, as is an empty
  // name.
  if (folder.empty() || name.empty() || name.find(PathDelimiter) != std::string::npos) {
    problem = "The lock object \"" + name + "\" has no private folder of this user to live in.";
    // 0 never comes from HandleOf, which adds one, so it signals failure.
    return 0;
  }
  const std::string path = folder + name;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    problem = "The lock object \"" + path + "\" cannot be opened: " + strerror(errno) + ".";
    return 0;
  }
  // Refuses a FIFO, a device or another user's file that O_NOFOLLOW alone lets through.
  if (!IsOwnPlainFile(fd)) {
    close(fd);
    problem = "The lock object \"" + path + "\" is not a plain file of this user.";
    return 0;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return HandleOf(fd);
  // Another open holds the lock: the handle is returned without the lock, and alreadyExists tells
  // the caller.
  if (errno == EWOULDBLOCK) {
    alreadyExists = true;
    return HandleOf(fd);
  }
  problem = "The lock object \"" + path + "\" cannot be locked: " + strerror(errno) + ".";
  close(fd);
  return 0;
}

bool CloseNamedObject(NamedObjectHandle handle) {
  // Zero and negative values never come from HandleOf.
  if (handle <= 0) return false;
  return close(DescriptorOf(handle)) == 0;
}
