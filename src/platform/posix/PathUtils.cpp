#include "platform/PathUtils.h"

#include <sys/stat.h>
#include <unistd.h>

const char PathDelimiter = '/';
const char* const PathDelimiters = "/";

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool FileOrLinkExists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}
