/*
 * Checks HeldOpenForWriting, the probe for whether any descriptor opened for writing is on a file.
 * The probe is checked against descriptors in this process and in a forked child, across their
 * lifetimes. It must answer no, and return at once, for paths it cannot probe.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/WriterProbe.h"
#include "support/ScratchFolder.h"

namespace {

// Owns one descriptor for the length of a scope. A failed open leaves -1, which Close skips.
class Descriptor {
 public:
  // O_CLOEXEC keeps the descriptor out of any program that a forked child executes.
  Descriptor(const std::string& path, int flags) : fd_(open(path.c_str(), flags | O_CLOEXEC)) {}
  ~Descriptor() { Close(); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    // Setting -1 after closing keeps the destructor from closing the descriptor a second time.
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST(WriterProbe, SeesAWriterInThisProcessForAsLongAsItIsOpen) {
  ScratchFolder folder;
  const std::string file = folder.Write("job.txt", "partial");
  EXPECT_FALSE(HeldOpenForWriting(file));
  {
    Descriptor reader(file, O_RDONLY);
    EXPECT_FALSE(HeldOpenForWriting(file)) << "readers do not count";
  }
  Descriptor writer(file, O_WRONLY | O_APPEND);
  EXPECT_TRUE(HeldOpenForWriting(file));
  Descriptor both(file, O_RDWR);
  // The write-only descriptor closes while the read-write one stays open, so the file must still
  // count as written. Only when the read-write descriptor closes too does the answer turn to no.
  writer.Close();
  EXPECT_TRUE(HeldOpenForWriting(file));
  both.Close();
  EXPECT_FALSE(HeldOpenForWriting(file));
  // Seven is the length of "partial", as written.
  EXPECT_EQ(std::filesystem::file_size(file), 7u) << "the probe changes nothing";
}

TEST(WriterProbe, SeesAWriterInAnotherProcess) {
  ScratchFolder folder;
  const std::string file = folder.Write("job");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  // The child opens the file for writing and only then writes to the ready pipe. It then blocks on
  // the done pipe, so the parent probes while the child surely holds the descriptor.
  if (child == 0) {
    const int fd = open(file.c_str(), O_WRONLY | O_APPEND);
    char byte = 'x';
    (void)!write(ready[1], &byte, 1);
    (void)!read(done[0], &byte, 1);
    close(fd);
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_TRUE(HeldOpenForWriting(file));
  (void)!write(done[1], &byte, 1);
  // After waitpid the child's descriptor is surely closed, so the probe must answer no.
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(HeldOpenForWriting(file));
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST(WriterProbe, AnswersNoWithoutBlockingForWhatItCannotProbe) {
  ScratchFolder folder;
  const std::string target = folder.Write("target");
  Descriptor writer(target, O_WRONLY);
  // The link points at a file with an open writer and must still answer no. Opening the FIFO could
  // block, which the probe must not do.
  const std::string cases[] = {
      folder / "missing",
      folder.Link("link", target),  // never followed, even to a file being written
      folder.Fifo("fifo"),
      folder.Folder("sub"),
  };
  for (const std::string& path : cases) EXPECT_FALSE(HeldOpenForWriting(path)) << path;
}

}  // namespace
