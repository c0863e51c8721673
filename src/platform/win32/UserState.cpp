// The user's records under %LOCALAPPDATA%\Quillon\, a folder per record and an empty
// file per entry. A folder is used only while it is a plain folder, never through a
// junction or a link (a reparse point).
#include "platform/system/UserState.h"

#include <windows.h>

#include <cstdlib>

#include "platform/win32/SystemErrorText.h"

namespace {

std::string StateFolder() {
  const char* local = std::getenv("LOCALAPPDATA");
  if (local == nullptr || local[0] == '\0') return {};
  return std::string(local) + "\\Quillon";
}

bool IsPlainFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

std::string SystemError(const std::string& path, DWORD error) { return "\"" + path + "\": " + SystemErrorText(error); }

std::string NoPlainFolder(const std::string& path) { return "\"" + path + "\" is no folder"; }

std::string MakeFolder(const std::string& folder) {
  if (CreateDirectoryA(folder.c_str(), nullptr)) return {};
  const DWORD error = GetLastError();
  if (IsPlainFolder(GetFileAttributesA(folder.c_str()))) return {};
  return error == ERROR_ALREADY_EXISTS ? NoPlainFolder(folder) : SystemError(folder, error);
}

// Removes what stands in the record's place and is no plain folder: a file, or a
// link or junction (the link goes, never what it leads to).
bool RemoveNonFolder(const std::string& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return RemoveDirectoryA(path.c_str()) != 0;
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileA(path.c_str()) != 0;
}

// The record's folder: its path, after checking (and when `prepare` says so, making)
// it; empty with `fault` set when it cannot be used.
std::string RecordFolder(const std::string& record, bool prepare, std::string& fault) {
  const std::string state = StateFolder();
  if (state.empty()) {
    fault = "no state folder: LOCALAPPDATA names none";
    return {};
  }
  if (prepare && !(fault = MakeFolder(state)).empty()) return {};
  if (!IsPlainFolder(GetFileAttributesA(state.c_str()))) {
    fault = NoPlainFolder(state);
    return {};
  }
  const std::string path = state + "\\" + record;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (IsPlainFolder(attributes)) return path;
  fault = NoPlainFolder(path);
  if (!prepare) return {};
  if (attributes != INVALID_FILE_ATTRIBUTES && !RemoveNonFolder(path, attributes)) {
    fault = SystemError(path, GetLastError());
    return {};
  }
  if (!(fault = MakeFolder(path)).empty()) return {};
  return path;
}

}  // namespace

std::vector<std::string> ListUserRecord(const std::string& record) {
  std::vector<std::string> entries;
  std::string fault;
  const std::string folder = RecordFolder(record, false, fault);
  if (folder.empty()) return entries;
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    if (found.cFileName[0] != '.') entries.emplace_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return entries;
}

std::string PrepareUserRecord(const std::string& record) {
  std::string fault;
  RecordFolder(record, true, fault);
  return fault;
}

std::string AddUserRecordEntry(const std::string& record, const std::string& entry) {
  std::string fault;
  const std::string folder = RecordFolder(record, true, fault);
  if (folder.empty()) return fault;
  const std::string path = folder + "\\" + entry;
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS ? std::string() : SystemError(path, error);
  }
  CloseHandle(file);
  return {};
}

void RemoveUserRecordEntry(const std::string& record, const std::string& entry) {
  std::string fault;
  const std::string folder = RecordFolder(record, false, fault);
  if (!folder.empty()) DeleteFileA((folder + "\\" + entry).c_str());
}
