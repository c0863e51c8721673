// The directory search of the system: FindFirstFileA / FindNextFileA with the
// attribute words and long names the file system keeps, and each entry's identity
// from an open of the entry itself for its attributes (volume serial and file index).
#include "platform/FileSearch.h"

#include "platform/PathUtils.h"
#include "platform/win32/SystemCalls.h"

// An open search: the system's handle and the folder its pattern names.
struct FileSearch {
  void* handle;
  std::string folder;
};

namespace {

// Fills `data` from `entry`; false when the entry vanished before it could be looked at.
bool Copy(const FileSearch& search, const win32::FoundEntry& entry, WIN32_FIND_DATAA& data) {
  win32::FileInfo info;
  if (!win32::InfoAt(search.folder + entry.name, info)) return false;
  data.dwFileAttributes = entry.attributes;
  data.ftLastWriteTime = MakeFileTime(entry.lastWriteTime);
  data.cFileName = entry.name;
  data.identity = {info.volume, info.index, info.size, MakeFileTime(info.lastWriteTime)};
  return true;
}

// The next entry that can still be looked at, starting with `entry`.
bool Deliver(FileSearch& search, win32::FoundEntry& entry, WIN32_FIND_DATAA& data) {
  for (;;) {
    if (Copy(search, entry, data)) return true;
    if (!win32::FindNext(search.handle, entry)) return false;
  }
}

}  // namespace

HFINDFILE FindFirstFileA(const std::string& pattern, WIN32_FIND_DATAA& data) {
  win32::FoundEntry entry;
  void* handle = win32::FindFirst(pattern, entry);
  if (handle == nullptr) return nullptr;
  auto* search = new FileSearch{handle, ExtractFilePath(pattern)};
  if (Deliver(*search, entry, data)) return search;
  FindClose(search);
  return nullptr;
}

bool FindNextFileA(HFINDFILE search, WIN32_FIND_DATAA& data) {
  if (search == nullptr) return false;
  win32::FoundEntry entry;
  return win32::FindNext(search->handle, entry) && Deliver(*search, entry, data);
}

bool FindClose(HFINDFILE search) {
  if (search == nullptr) return false;
  const bool closed = win32::FindEnd(search->handle);
  delete search;
  return closed;
}
