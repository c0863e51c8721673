#include "platform/FileStream.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/posix/JobFileBinding.h"
#include "platform/posix/Leases.h"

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

// Whether no open of the file conflicts with a lease of `leaseType` (see Leases.h).
// Where the kernel cannot tell (a file of another user, a file system without leases)
// the file counts as free here; the queue has decided on such files before a job
// opens them (see JobFile.h).
bool LeaseAvailable(int fd, int leaseType) { return AskLease(fd, leaseType) != LeaseAnswer::kRefused; }

// A job file the queue holds open is read through that open, never through its path
// again (JobFile.h); any other path is opened here.
int OpenOrShare(const std::string& fileName) {
  if (const JobFileBinding* bound = BoundJobFile(fileName)) {
    if (bound->handle < 0) {
      errno = bound->error;
      return -1;
    }
    return fcntl(bound->handle, F_DUPFD_CLOEXEC, 0);
  }
  return open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, unsigned mode) {
  if ((mode & 0x3) != fmOpenRead) FailOpen(fileName, EINVAL);
  handle_ = OpenOrShare(fileName);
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
