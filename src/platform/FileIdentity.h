// Which file a directory entry names, and what it held when it was looked at.
#pragma once

#include <cstdint>

#include "platform/FileTime.h"

struct TFileIdentity {
  std::uint64_t device = 0;     // the file system holding the file
  std::uint64_t fileIndex = 0;  // the file within it (its inode)
  std::int64_t size = 0;        // bytes
  FILETIME lastWriteTime;       // UTC

  // The same file, whatever it holds now.
  bool SameFile(const TFileIdentity& other) const {
    return device == other.device && fileIndex == other.fileIndex;
  }
  // The same file, unchanged in size and last-write time.
  bool operator==(const TFileIdentity& other) const {
    return SameFile(other) && size == other.size &&
           FileTimeValue(lastWriteTime) == FileTimeValue(other.lastWriteTime);
  }
};
