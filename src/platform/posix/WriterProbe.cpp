#include "platform/WriterProbe.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace {

// A read lease cannot be granted while any process holds the file open for writing
// (the kernel answers EAGAIN), which is exactly the question. The lease is released
// at once, so a writer that opens the file meanwhile waits for microseconds at most.
//
// Should a writer open the file during that instant, the kernel signals the lease
// holder with SIGIO, whose default action ends the process. The probe therefore
// ignores SIGIO unless the program has its own handler for it.
void IgnoreLeaseBreakSignal() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction current {};
    if (sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigaction(SIGIO, &ignore, nullptr);
    }
  });
}

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path)
      : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool IsRegularFile() const {
    struct stat status {};
    return fd_ >= 0 && fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
  }
  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool HeldOpenForWriting(const std::string& path) {
  IgnoreLeaseBreakSignal();
  ReadOnlyFile file(path);
  if (!file.IsRegularFile()) return false;
  if (fcntl(file.Descriptor(), F_SETLEASE, F_RDLCK) == 0) {
    fcntl(file.Descriptor(), F_SETLEASE, F_UNLCK);
    return false;
  }
  return errno == EAGAIN;
}
