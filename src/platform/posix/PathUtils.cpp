#include "platform/PathUtils.h"

#include <sys/stat.h>
#include <unistd.h>

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool FileOrLinkExists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}
