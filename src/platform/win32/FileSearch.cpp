// The directory search of the system: FindFirstFileA / FindNextFileA with the
// attribute words and long names the file system keeps.
#include "platform/FileSearch.h"

#include "platform/win32/SystemCalls.h"

namespace {

// The search handle of the system stands for the opaque search.
HFINDFILE SearchOf(void* handle) { return static_cast<HFINDFILE>(handle); }
void* HandleOf(HFINDFILE search) { return static_cast<void*>(search); }

void Copy(const win32::FoundEntry& entry, WIN32_FIND_DATAA& data) {
  data.dwFileAttributes = entry.attributes;
  data.ftLastWriteTime = MakeFileTime(entry.lastWriteTime);
  data.cFileName = entry.name;
}

}  // namespace

HFINDFILE FindFirstFileA(const std::string& pattern, WIN32_FIND_DATAA& data) {
  win32::FoundEntry entry;
  void* handle = win32::FindFirst(pattern, entry);
  if (handle != nullptr) Copy(entry, data);
  return SearchOf(handle);
}

bool FindNextFileA(HFINDFILE search, WIN32_FIND_DATAA& data) {
  if (search == nullptr) return false;
  win32::FoundEntry entry;
  if (!win32::FindNext(HandleOf(search), entry)) return false;
  Copy(entry, data);
  return true;
}

bool FindClose(HFINDFILE search) { return search != nullptr && win32::FindEnd(HandleOf(search)); }
