#include "platform/PathUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char PathDelimiter = '/';
const char* const PathDelimiters = "/";

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

// Deleting an entry takes writing and searching its folder (faccessat also answers
// for access lists and a read-only mount) and, in a sticky folder, owning the entry
// or the folder.
bool MayDeleteFile(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat entry {
  }, parent{};
  if (lstat(path.c_str(), &entry) != 0 || stat(folder.c_str(), &parent) != 0) return false;
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  const uid_t user = geteuid();
  return (parent.st_mode & S_ISVTX) == 0 || user == 0 || entry.st_uid == user || parent.st_uid == user;
}

bool FileOrLinkExists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}
