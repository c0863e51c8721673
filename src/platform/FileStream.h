// Reading files as the class library's file stream does, with its share modes.
//
// On Windows the share modes are the system's own (win32/FileStream.cpp): they hold
// for as long as the stream is open. Linux has none; a file opened there is checked
// instead, once, when the stream is opened (posix/FileStream.cpp):
//  - fmShareDenyWrite: refused while another process holds the file open for writing;
//  - fmShareExclusive: refused while another process holds it open at all (in any mode
//    the system can tell).
#pragma once

#include <cstdint>
#include <string>

// Access and share modes, combined with |.
constexpr unsigned fmOpenRead = 0x0000;
constexpr unsigned fmShareCompat = 0x0000;
constexpr unsigned fmShareExclusive = 0x0010;
constexpr unsigned fmShareDenyWrite = 0x0020;
constexpr unsigned fmShareDenyNone = 0x0040;

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TFileStream {
 public:
  // Opens fileName for reading. Only fmOpenRead is supported as access mode. Raises
  // EFOpenError "Cannot open file "<full path>". <system error text>" when the file
  // is missing, unreadable, not a regular file or held open against the share mode.
  TFileStream(const std::string& fileName, unsigned mode);
  ~TFileStream();
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  // Copies up to count bytes into buffer and returns how many it copied: fewer only
  // at the end of the file, 0 there. Raises EReadError when the system fails.
  std::int64_t Read(void* buffer, std::int64_t count);

  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);
  std::int64_t Position() const { return position_; }
  // The file's size now (it may change while the stream is open).
  std::int64_t Size() const;

 private:
  std::intptr_t handle_ = -1;  // a descriptor on Linux, a HANDLE on Windows
  std::int64_t position_ = 0;
};
