// A scratch file per fuzzing process, rewritten with each input, for code that reads
// from a path rather than from memory. It lies in /dev/shm when the system has it
// (TMPDIR, else /tmp, otherwise): rewriting a file on a disk thousands of times a
// second would make the run wait for the disk rather than test anything.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

class FuzzFile {
 public:
  explicit FuzzFile(const char* name) {
    struct stat info {};
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm"
                            : tmp && *tmp                                          ? tmp
                                                                                   : "/tmp";
    path_ = dir + "/kestrin-fuzz-" + name + "-" + std::to_string(getpid());
  }
  ~FuzzFile() { unlink(path_.c_str()); }
  FuzzFile(const FuzzFile&) = delete;
  FuzzFile& operator=(const FuzzFile&) = delete;

  // Replaces the file's content with the input and closes it, so that readers see a
  // file nobody holds open. Aborts when the system refuses: a run that silently tested
  // nothing would be worse than none.
  const std::string& Write(const std::uint8_t* data, std::size_t size) const {
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = write(fd, data + done, size - done);
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    close(fd);
    return path_;
  }

 private:
  std::string path_;
};
