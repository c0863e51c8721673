// The user's state files under %LOCALAPPDATA%\Quillon\. A new content is written to a
// file of its own, flushed, then moved over the old one, so a crash leaves either.
#include "platform/UserState.h"

#include <windows.h>

#include <cstdlib>

namespace {

// A state file larger than this is not ours to read.
constexpr LONGLONG kMaxStateFileSize = 64 << 20;

std::string StateFolder() {
  const char* local = std::getenv("LOCALAPPDATA");
  if (local == nullptr || local[0] == '\0') return {};
  return std::string(local) + "\\Quillon";
}

bool MakeFolder(const std::string& folder) {
  if (CreateDirectoryA(folder.c_str(), nullptr)) return true;
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool IsRegularFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

bool ReadAll(HANDLE file, std::string& content) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart > kMaxStateFileSize) return false;
  content.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD got = 0;
  if (!content.empty() && !ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr))
    return false;
  content.resize(got);
  return true;
}

bool WriteAll(HANDLE file, const std::string& text) {
  DWORD written = 0;
  return text.empty() ||
         (WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size());
}

}  // namespace

std::string ReadUserState(const std::string& name) {
  const std::string folder = StateFolder();
  if (folder.empty()) return {};
  const HANDLE file = CreateFileA((folder + "\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string content;
  if (!IsRegularFile(file) || !ReadAll(file, content)) content.clear();
  CloseHandle(file);
  return content;
}

bool WriteUserState(const std::string& name, const std::string& content) {
  const std::string folder = StateFolder();
  if (folder.empty() || !MakeFolder(folder)) return false;
  const std::string path = folder + "\\" + name;
  const std::string temp = path + ".new" + std::to_string(GetCurrentProcessId());
  const HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool written = WriteAll(file, content) && FlushFileBuffers(file);
  if (!CloseHandle(file) || !written ||
      !MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temp.c_str());
    return false;
  }
  return true;
}
