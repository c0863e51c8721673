#include "platform/print/PdfFolderScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>


namespace {

const std::string kTemporaryPrefix = ".kestrin-";
const std::string kTemporarySuffix = ".part";
constexpr std::size_t kTemporaryRandomLength = 6;

// Calls `visit` with the folder's descriptor and each entry's name.
void ForEachEntry(const std::string& folder, const std::function<void(int, const std::string&)>& visit) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) visit(dirfd(dir), entry->d_name);
  closedir(dir);
}

// n of "stem (n).pdf", or 0 when `name` is not such a name.
int NumberIn(const std::string& name, const std::string& stem) {
  const std::string head = stem + " (", tail = ").pdf";
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
    return 0;
  }
  const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  if (digits.size() > 9 || digits[0] < '1' || digits[0] > '9') return 0;
  for (char c : digits)
    if (c < '0' || c > '9') return 0;
  return std::atoi(digits.c_str());
}

// Removes `name` when it is a regular file of this user that nobody else has open;
// never a link, and opening it cannot block. The kernel grants a write lease only
// while no other open of the file exists; the lease is held across the removal. An
// open by someone else meanwhile sends the lease-break signal (SIGIO, whose default
// action ends the process), so it is ignored for that moment.
bool RemoveIfOwnAndUnused(int folder, const std::string& name) {
  const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  bool removed = false;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid()) {
    struct sigaction ignore {}, saved {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGIO, &ignore, &saved);
    if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
      removed = unlinkat(folder, name.c_str(), 0) == 0;
      fcntl(fd, F_SETLEASE, F_UNLCK);
    }
    sigaction(SIGIO, &saved, nullptr);
  }
  close(fd);
  return removed;
}

}  // namespace

int HighestDocumentNumber(const std::string& folder, const std::string& stem) {
  int highest = 0;
  ForEachEntry(folder, [&](int, const std::string& name) {
    const int number = name == stem + ".pdf" ? 1 : NumberIn(name, stem);
    if (number > highest) highest = number;
  });
  return highest;
}

bool IsTemporaryDocumentName(const std::string& name) {
  return name.size() == kTemporaryPrefix.size() + kTemporaryRandomLength + kTemporarySuffix.size() &&
         name.starts_with(kTemporaryPrefix) && name.ends_with(kTemporarySuffix);
}

int RemoveStaleTemporaryFiles(const std::string& folder) {
  int removed = 0;
  ForEachEntry(folder, [&](int dir, const std::string& name) {
    if (IsTemporaryDocumentName(name) && RemoveIfOwnAndUnused(dir, name)) ++removed;
  });
  return removed;
}
