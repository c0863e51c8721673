#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ScratchFolder.h"
#include "platform/FileSearch.h"
#include "platform/system/JobFile.h"

namespace {

class Descriptor {
 public:
  Descriptor(const std::string& path, int flags) : fd_(open(path.c_str(), flags | O_CLOEXEC)) {}
  ~Descriptor() { Close(); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The identity the directory search reports for `path`.
TFileIdentity Listed(const std::string& path) {
  WIN32_FIND_DATAA entry;
  const HFINDFILE search = FindFirstFileA(path, entry);
  EXPECT_NE(search, nullptr) << path;
  FindClose(search);
  return entry.identity;
}

TWriterState WritersOf(const std::string& path) {
  const TJobFile file(path, Listed(path));
  EXPECT_EQ(file.Result(), joOpen) << path;
  return file.Writers();
}

TEST(JobFile, SeesAWriterInThisProcessForAsLongAsItIsOpen) {
  ScratchFolder folder;
  const std::string file = folder.Write("job.txt", "partial");
  EXPECT_EQ(WritersOf(file), wsNoWriter);
  {
    Descriptor reader(file, O_RDONLY);
    EXPECT_EQ(WritersOf(file), wsNoWriter) << "readers do not count";
  }
  Descriptor writer(file, O_WRONLY | O_APPEND);
  EXPECT_EQ(WritersOf(file), wsWriting);
  Descriptor both(file, O_RDWR);
  writer.Close();
  EXPECT_EQ(WritersOf(file), wsWriting);
  both.Close();
  EXPECT_EQ(WritersOf(file), wsNoWriter);
  EXPECT_EQ(std::filesystem::file_size(file), 7u) << "the probe changes nothing";
}

TEST(JobFile, SeesAWriterInAnotherProcess) {
  ScratchFolder folder;
  const std::string file = folder.Write("job");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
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
  EXPECT_EQ(WritersOf(file), wsWriting);
  (void)!write(done[1], &byte, 1);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(WritersOf(file), wsNoWriter);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

// The system grants the probe only to the file's owner (or a privileged process):
// probed by another user, a file being written must not pass for one nobody writes.
TEST(JobFile, CannotTellForAFileOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "probes as another user, which needs root";
  ScratchFolder folder;
  chmod(folder.Path().c_str(), 0755);
  const std::string file = folder.Write("job.txt", "half");
  const TFileIdentity listed = Listed(file);
  Descriptor writer(file, O_WRONLY | O_APPEND);
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    const TJobFile job(file, listed);
    _exit(job.Result() == joOpen ? 10 + job.Writers() : 99);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 10 + wsCannotTell);
}

// Nothing but the listed regular file is opened: not a link (even to a file being
// written), a FIFO (which must not block), a folder, a file gone, or another file
// under the listed name.
TEST(JobFile, OpensOnlyTheListedRegularFile) {
  ScratchFolder folder;
  const std::string target = folder.Write("target");
  Descriptor writer(target, O_WRONLY);
  const std::string replaced = folder.Write("replaced");
  const TFileIdentity before = Listed(replaced);
  std::filesystem::remove(replaced);
  folder.Write("other");  // keeps the old number from being reused at once
  folder.Write("replaced", "new");
  const std::pair<std::string, TFileIdentity> cases[] = {
      {folder / "missing", Listed(target)},
      {folder.Link("link", target), Listed(target)},
      {folder.Fifo("fifo"), Listed(folder / "fifo")},
      {folder.Folder("sub"), Listed(folder / "sub")},
      {replaced, before},
  };
  for (const auto& [path, listed] : cases) {
    const TJobFile file(path, listed);
    EXPECT_EQ(file.Result(), joChanged) << path;
  }
  EXPECT_EQ(TJobFile(replaced, Listed(replaced)).Result(), joOpen);
}

TEST(JobFile, AFileThatCannotBeReadFailsWithTheSystemsReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ScratchFolder folder;
  const std::string file = folder.Write("locked");
  chmod(file.c_str(), 0);
  const TJobFile job(file, Listed(file));
  EXPECT_EQ(job.Result(), joFailed);
  EXPECT_EQ(job.OpenError(), "Permission denied");
}

}  // namespace
