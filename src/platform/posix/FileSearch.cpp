/*
 * Windows-style file searching built on POSIX directory reading. FindFirstFileA splits the pattern
 * into a folder and a name mask, opens the folder and returns a heap FileSearch as the handle once
 * a first matching entry has been found. FindNextFileA keeps reading the same directory stream
 * through NextEntry. FindClose closes the stream and frees the handle, and it must be called for
 * every non-null handle.
 */
#include "platform/FileSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/PathUtils.h"

struct FileSearch {
  DIR* folder = nullptr;
  std::string mask;
};

namespace {

// These two masks match every name, including names without a dot, which fnmatch would reject for
// "*.*".
bool MatchesEverything(const std::string& mask) { return mask == "*" || mask == "*.*"; }

bool MatchesMask(const std::string& mask, const char* name) {
  return MatchesEverything(mask) || fnmatch(mask.c_str(), name, 0) == 0;
}

// A regular file counts as read-only when its owner has no write permission, and any name starting
// with a dot counts as hidden.
std::uint32_t AttributesOf(const struct stat& status, const char* name) {
  std::uint32_t attributes;
  if (S_ISDIR(status.st_mode)) {
    attributes = FILE_ATTRIBUTE_DIRECTORY;
  } else if (S_ISREG(status.st_mode)) {
    attributes = FILE_ATTRIBUTE_ARCHIVE;
    if ((status.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  } else if (S_ISLNK(status.st_mode)) {
    attributes = FILE_ATTRIBUTE_REPARSE_POINT;
  } else {
    attributes = FILE_ATTRIBUTE_SYSTEM;
  }
  if (name[0] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes;
}

// Reads entries until one matches the mask and can still be looked at.
bool NextEntry(FileSearch& search, WIN32_FIND_DATAA& data) {
  while (const dirent* entry = readdir(search.folder)) {
    if (!MatchesMask(search.mask, entry->d_name)) continue;
    struct stat status {};
    // With AT_SYMLINK_NOFOLLOW a link reports as itself, so it is marked as a reparse point; an
    // entry that has vanished since readdir is skipped.
    if (fstatat(dirfd(search.folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    data.dwFileAttributes = AttributesOf(status, entry->d_name);
    data.ftLastWriteTime = FileTimeFromUnix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
    data.cFileName = entry->d_name;
    data.identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                     static_cast<std::int64_t>(status.st_size), data.ftLastWriteTime};
    return true;
  }
  return false;
}

}  // namespace

HFINDFILE FindFirstFileA(const std::string& pattern, WIN32_FIND_DATAA& data) {
  const std::string folderPath = ExtractFilePath(pattern);
  auto search = std::make_unique<FileSearch>();
  // The mask is whatever follows the folder part of the pattern.
  search->mask = pattern.substr(folderPath.size());
  const int fd = open(folderPath.empty() ? "." : folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // On success fdopendir takes over the descriptor; on failure it stays ours to close.
  search->folder = fdopendir(fd);
  if (search->folder == nullptr) {
    close(fd);
    return nullptr;
  }
  if (!NextEntry(*search, data)) {
    // When nothing matches, the search is freed and null is returned, so the caller has no handle
    // to close.
    FindClose(search.release());
    return nullptr;
  }
  return search.release();
}

bool FindNextFileA(HFINDFILE search, WIN32_FIND_DATAA& data) {
  return search != nullptr && NextEntry(*search, data);
}

bool FindClose(HFINDFILE search) {
  if (search == nullptr) return false;
  closedir(search->folder);
  delete search;
  return true;
}
