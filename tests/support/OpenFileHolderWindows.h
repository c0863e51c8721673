// A file held open elsewhere, in the Windows build: share modes belong to each open,
// not to a process, so a second open in this process shows the program what a producer
// elsewhere would. It shares reading, writing and deletion, the most a producer can
// let others do, so any refusal seen is the program's own share mode at work.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "support/Win32Fixture.h"

class OpenFileHolder {
 public:
  // `flags`: O_RDONLY or O_WRONLY (O_RDWR counts as writing), as open(2) takes them.
  OpenFileHolder(const std::string& path, int flags)
      : file_(path, (flags & (O_WRONLY | O_RDWR)) != 0, kShareRead | kShareWrite | kShareDelete) {
    EXPECT_TRUE(file_.IsOpen()) << "could not open " << path << " (error " << file_.OpenError() << ")";
  }

 private:
  HeldFile file_;
};
