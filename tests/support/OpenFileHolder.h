// Another process that holds a file open (open(2) with the given flags) for as long as
// the object lives, to see how the program treats files in use elsewhere.
#pragma once

#ifdef _WIN32
#include "OpenFileHolderWindows.h"
#else

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class OpenFileHolder {
 public:
  OpenFileHolder(const std::string& path, int flags) {
    int ready[2], done[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(done), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(done[1]);
      const int fd = open(path.c_str(), flags);
      char c = fd >= 0 ? '1' : '0';
      (void)!write(ready[1], &c, 1);
      (void)!read(done[0], &c, 1);  // returns when the parent closes its end
      _exit(0);
    }
    close(ready[1]);
    close(done[0]);
    done_ = done[1];
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, '1') << "the other process could not open " << path;
    close(ready[0]);
  }
  ~OpenFileHolder() {
    close(done_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  OpenFileHolder(const OpenFileHolder&) = delete;
  OpenFileHolder& operator=(const OpenFileHolder&) = delete;

 private:
  pid_t pid_ = -1;
  int done_ = -1;
};

#endif
