#include "platform/FileStream.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exceptions.h"

namespace {

std::string FullPath(const std::string& fileName) {
  char resolved[PATH_MAX];
  if (realpath(fileName.c_str(), resolved)) return resolved;
  if (!fileName.empty() && fileName[0] == '/') return fileName;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return fileName;
  return std::string(cwd) + "/" + fileName;
}

[[noreturn]] void FailOpen(const std::string& fileName, int error) {
  throw EFOpenError("Cannot open file \"" + FullPath(fileName) + "\". " + strerror(error));
}

// Asks the kernel for a lease and gives it back at once: a read lease is refused
// (EAGAIN) while any process holds the file open for writing, a write lease while any
// other descriptor for it is open. Returns false when the file is held that way.
//
// The lease lives for a few instructions, but an open() by someone else in that window
// makes the kernel send the lease-break signal (SIGIO, whose default action ends the
// process); the signal is ignored for the length of the probe.
//
// Leases are granted only to the file's owner (or with CAP_LEASE) and not on every
// file system; where the kernel cannot tell (EACCES, EINVAL, ENOLCK) the file counts
// as free, since refusing it would leave it in the spool folder for ever.
bool LeaseAvailable(int fd, int leaseType) {
  struct sigaction ignore {}, saved {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGIO, &ignore, &saved);
  const bool granted = fcntl(fd, F_SETLEASE, leaseType) == 0;
  const int error = errno;
  if (granted) fcntl(fd, F_SETLEASE, F_UNLCK);
  sigaction(SIGIO, &saved, nullptr);
  return granted || error != EAGAIN;
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, unsigned mode) {
  if ((mode & 0x3) != fmOpenRead) FailOpen(fileName, EINVAL);
  handle_ = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (handle_ < 0) FailOpen(fileName, errno);
  struct stat info {};
  int refusal = 0;
  if (fstat(handle_, &info) != 0)
    refusal = errno;
  else if (S_ISDIR(info.st_mode))
    refusal = EISDIR;
  else if (!S_ISREG(info.st_mode))
    refusal = EINVAL;
  else if ((mode & 0xF0) == fmShareExclusive && !LeaseAvailable(handle_, F_WRLCK))
    refusal = EBUSY;
  else if ((mode & 0xF0) == fmShareDenyWrite && !LeaseAvailable(handle_, F_RDLCK))
    refusal = EBUSY;
  if (refusal != 0) {
    close(handle_);
    handle_ = -1;
    FailOpen(fileName, refusal);
  }
  // O_NONBLOCK only kept open() from hanging on a FIFO; regular files ignore it.
  fcntl(handle_, F_SETFL, fcntl(handle_, F_GETFL) & ~O_NONBLOCK);
}

TFileStream::~TFileStream() {
  if (handle_ >= 0) close(handle_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  char* out = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t got = pread(handle_, out + done, static_cast<std::size_t>(count - done), position_ + done);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EReadError(std::string("Stream read error. ") + strerror(errno));
    }
    if (got == 0) break;
    done += got;
  }
  position_ += done;
  return done;
}

std::int64_t TFileStream::Size() const {
  struct stat info {};
  if (fstat(handle_, &info) != 0) return 0;
  return info.st_size;
}
