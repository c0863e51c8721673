// File streams over CreateFileA with the share mode that the stream's mode names.
#include "platform/FileStream.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/win32/JobFileBinding.h"
#include "platform/win32/SystemErrorText.h"

namespace {

HANDLE HandleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// What the class library passes to CreateFile for each share mode: compatibility and
// exclusive share nothing, deny-write lets others read, deny-read lets others write.
DWORD ShareModeOf(unsigned mode) {
  switch (mode & 0xF0) {
    case fmShareDenyWrite: return FILE_SHARE_READ;
    case 0x30: return FILE_SHARE_WRITE;
    case fmShareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0;
  }
}

std::string FullPath(const std::string& fileName) {
  const DWORD needed = GetFullPathNameA(fileName.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return fileName;
  std::vector<char> buffer(needed);
  const DWORD length = GetFullPathNameA(fileName.c_str(), needed, buffer.data(), nullptr);
  if (length == 0 || length >= needed) return fileName;
  return std::string(buffer.data(), length);
}

[[noreturn]] void FailOpen(const std::string& fileName, DWORD error) {
  throw EFOpenError("Cannot open file \"" + FullPath(fileName) + "\". " + SystemErrorText(error));
}

// A job file the queue holds open is read through that open, never through its path
// again (JobFile.h): the queue's open already refuses writers, which is what the
// stream's share modes ask for. Any other path is opened here with them.
HANDLE OpenOrShare(const std::string& fileName, unsigned mode) {
  if (const JobFileBinding* bound = BoundJobFile(fileName)) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (bound->handle == -1) {
      SetLastError(bound->error);
    } else if (!DuplicateHandle(GetCurrentProcess(), HandleOf(bound->handle), GetCurrentProcess(), &copy, 0,
                                FALSE, DUPLICATE_SAME_ACCESS)) {
      copy = INVALID_HANDLE_VALUE;
    }
    return copy;
  }
  return CreateFileA(fileName.c_str(), GENERIC_READ, ShareModeOf(mode), nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, unsigned mode) {
  if ((mode & 0x3) != fmOpenRead) FailOpen(fileName, ERROR_INVALID_PARAMETER);
  const HANDLE file = OpenOrShare(fileName, mode);
  if (file == INVALID_HANDLE_VALUE) FailOpen(fileName, GetLastError());
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    FailOpen(fileName, ERROR_INVALID_PARAMETER);
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

TFileStream::~TFileStream() {
  if (handle_ != -1) CloseHandle(HandleOf(handle_));
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  char* out = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t at = position_ + done;
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(at);
    place.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD wanted = static_cast<DWORD>(std::min<std::int64_t>(count - done, 1 << 30));
    DWORD got = 0;
    if (!ReadFile(HandleOf(handle_), out + done, wanted, &got, &place)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      throw EReadError("Stream read error. " + SystemErrorText(error));
    }
    if (got == 0) break;
    done += got;
  }
  position_ += done;
  return done;
}

std::int64_t TFileStream::Size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(HandleOf(handle_), &size)) return 0;
  return size.QuadPart;
}
