#include "platform/UserState.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A state file larger than this is not ours to read.
constexpr off_t kMaxStateFileSize = 64 << 20;

std::string AbsoluteEnv(const char* name) {
  const char* value = getenv(name);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string StateHome() {
  if (std::string state = AbsoluteEnv("XDG_STATE_HOME"); !state.empty()) return state;
  std::string home = AbsoluteEnv("HOME");
  if (home.empty())
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) home = entry->pw_dir;
  return home.empty() ? std::string() : home + "/.local/state";
}

std::string StateFolder() {
  const std::string home = StateHome();
  return home.empty() ? std::string() : home + "/quillon";
}

bool MakeFolders(const std::string& folder) {
  struct stat status {};
  if (stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
  const std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  if (!MakeFolders(folder.substr(0, slash))) return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string ReadUserState(const std::string& name) {
  const std::string folder = StateFolder();
  if (folder.empty()) return {};
  const int fd = open((folder + "/" + name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string content;
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
      status.st_size <= kMaxStateFileSize) {
    char buffer[1 << 16];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        content.clear();
        break;
      }
      content.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(fd);
  return content;
}

bool WriteUserState(const std::string& name, const std::string& content) {
  const std::string folder = StateFolder();
  if (folder.empty() || !MakeFolders(folder)) return false;
  const std::string path = folder + "/" + name;
  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, content) && fsync(fd) == 0;
  if (close(fd) != 0 || !written || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}
