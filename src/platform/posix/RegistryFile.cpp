#include "platform/posix/RegistryFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/Registry.h"
#include "platform/posix/Fd.h"
#include "platform/posix/HiveCache.h"

namespace {

// No hand-written or program-written hive comes near this; bigger files are refused
// rather than read into memory.
constexpr off_t kMaxHiveFileSize = 64 * 1024 * 1024;

HiveRenameHook g_rename_hook = nullptr;

// An absolute folder from the environment, else empty.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string FirstAbsoluteEntry(const std::string& list) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start && list[start] == '/') return list.substr(start, end - start);
    start = end + 1;
  }
  return {};
}

std::string ConfigHome() {
  std::string home = AbsoluteEnv("XDG_CONFIG_HOME");
  if (!home.empty()) return home;
  std::string user_home = AbsoluteEnv("HOME");
  if (user_home.empty()) {
    const passwd* entry = getpwuid(getuid());
    if (entry && entry->pw_dir) user_home = entry->pw_dir;
  }
  return user_home + "/.config";
}

std::string ConfigDir() {
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string first = dirs ? FirstAbsoluteEntry(dirs) : std::string();
  return first.empty() ? std::string("/etc/xdg") : first;
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file a hive path names, through a symbolic link if it is one.
std::string ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && realpath(path.c_str(), resolved)) return resolved;
  return path;
}

bool ReadAll(int fd, std::string& out) {
  char buffer[65536];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
    if (static_cast<off_t>(out.size()) > kMaxHiveFileSize) return false;
  }
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool MakeFolders(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  if (folder == "/" || folder == ".") return false;
  if (!MakeFolders(Folder(folder))) return false;
  return mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

void SyncFolder(const std::string& folder) {
  Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) fsync(dir.Get());
}

// Writes text to a new file beside path and renames it over path.
long ReplaceFile(const std::string& path, const std::string& text, unsigned mode) {
  std::string temp = path + ".XXXXXX";
  Fd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (fd.Get() < 0) return ERROR_ACCESS_DENIED;
  struct stat old {};
  if (stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
  const bool written = fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), text) && fsync(fd.Get()) == 0;
  if (close(fd.Release()) != 0 || !written) {
    unlink(temp.c_str());
    return ERROR_WRITE_FAULT;
  }
  if (g_rename_hook) g_rename_hook(temp);
  if (rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return ERROR_WRITE_FAULT;
  }
  SyncFolder(Folder(path));
  return ERROR_SUCCESS;
}

std::shared_ptr<RegKeyNode> EmptyHive() { return std::make_shared<RegKeyNode>(""); }

// A failed read of an opened hive file: a folder or a refusal is no permission to
// read it, anything else a file that is no hive.
long ReadError() { return errno == EISDIR || errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_BADDB; }

// Opens a hive file for reading. A missing file leaves fd closed and succeeds (an
// empty hive). Only a regular file is a hive: a FIFO, a socket or a device in its
// place (or a link to one) is refused as unreadable, and opening never waits for a
// FIFO's writer.
long OpenHiveFile(const std::string& path, Fd& fd, struct stat& info) {
  Fd opened(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (opened.Get() < 0) return errno == ENOENT || errno == ENOTDIR ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  if (fstat(opened.Get(), &info) != 0) return ERROR_ACCESS_DENIED;
  if (!S_ISREG(info.st_mode)) return ERROR_ACCESS_DENIED;
  fd.Reset(opened.Release());
  return ERROR_SUCCESS;
}

// The hive as it is on disk, parsed afresh into a tree of its own for a change.
long ReadHiveForChange(const std::string& path, std::unique_ptr<RegKeyNode>& tree) {
  Fd fd;
  struct stat info {};
  const long error = OpenHiveFile(path, fd, info);
  if (error != ERROR_SUCCESS) return error;
  if (fd.Get() < 0) {
    tree = std::make_unique<RegKeyNode>("");
    return ERROR_SUCCESS;
  }
  std::string text;
  if (!ReadAll(fd.Get(), text)) return ReadError();
  auto parsed = ParseRegText(text);
  if (!parsed) return ERROR_BADDB;
  tree = std::move(*parsed);
  return ERROR_SUCCESS;
}

}  // namespace

const char* HiveRootName(RegHive hive) {
  return hive == RegHive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::string HivePath(RegHive hive) {
  return hive == RegHive::CurrentUser ? ConfigHome() + "/quillon/user.reg" : ConfigDir() + "/quillon/system.reg";
}

HiveLoad LoadHive(const std::string& path) {
  Fd fd;
  struct stat info {};
  const long error = OpenHiveFile(path, fd, info);
  if (error != ERROR_SUCCESS || fd.Get() < 0) return {error, error == ERROR_SUCCESS ? EmptyHive() : nullptr};
  bool read_failed = false;
  auto tree = KeptHives().Load(
      path, info, [&fd](std::string& text) { return ReadAll(fd.Get(), text); }, &read_failed);
  if (!tree) return {read_failed ? ReadError() : ERROR_BADDB, nullptr};
  return {ERROR_SUCCESS, std::move(tree)};
}

std::size_t HiveParses() { return KeptHives().Parses(); }

long CheckHiveWritable(const std::string& path) {
  const std::string file = ResolvedPath(path);
  if (access(file.c_str(), F_OK) == 0 && access(file.c_str(), W_OK) != 0) return ERROR_ACCESS_DENIED;
  std::string folder = Folder(file);
  while (access(folder.c_str(), F_OK) != 0 && folder != "/") folder = Folder(folder);
  return access(folder.c_str(), W_OK | X_OK) == 0 ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

long UpdateHive(const std::string& path, const HiveChange& change, unsigned new_file_mode) {
  if (CheckHiveWritable(path) != ERROR_SUCCESS) return ERROR_ACCESS_DENIED;
  const std::string file = ResolvedPath(path);
  if (!MakeFolders(Folder(file))) return ERROR_ACCESS_DENIED;
  Fd lock(open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, new_file_mode));
  if (lock.Get() < 0) return ERROR_ACCESS_DENIED;
  while (flock(lock.Get(), LOCK_EX) != 0)
    if (errno != EINTR) return ERROR_ACCESS_DENIED;
  std::unique_ptr<RegKeyNode> tree;
  const long read = ReadHiveForChange(file, tree);
  if (read != ERROR_SUCCESS) return read;
  bool changed = false;
  const long result = change(*tree, &changed);
  if (result != ERROR_SUCCESS || !changed) return result;
  KeptHives().Clear();
  return ReplaceFile(file, FormatRegText(*tree), new_file_mode);
}

void SetHiveRenameHook(HiveRenameHook hook) { g_rename_hook = hook; }
