/*
 * Keeps per-user records as folders under a state folder (XDG_STATE_HOME, else HOME or the
 * password entry's home plus .local/state, with a fixed subfolder), each holding entries that are
 * empty files known only by name. Every access opens the state folder and the record without
 * following links and refuses either unless it belongs to the effective user and is closed to
 * writing by group and others. Callers that prepare a record have missing folders created and a
 * non-folder at the record's name replaced; listing and removing never create anything.
 */
#include "platform/system/UserState.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/posix/Fd.h"

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

std::string AbsoluteEnv(const char* name) {
  const char* value = getenv(name);
  // Relative values are ignored, as if unset.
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

// The folders above the state folder are the user's to arrange (a link among them is
// the user's choice); the state folder itself and its records are ours.
bool MakeFolders(const std::string& folder) {
  struct stat status {};
  // stat follows links, so a link to a folder above counts as the folder.
  if (stat(folder.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  const std::size_t slash = folder.rfind('/');
  // Stops at a path with no parent to create; "/home", when missing, fails here.
  if (slash == std::string::npos || slash == 0) return false;
  if (!MakeFolders(folder.substr(0, slash))) return false;
  // EEXIST covers another process creating the folder in the meantime.
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string SystemError(const std::string& path, int error) { return Quoted(path) + ": " + std::strerror(error); }

// A folder opened without following a link, which must be the user's own and closed
// to others: a record that others may change could hide or invent entries.
std::string OpenPrivateFolder(int at, const std::string& name, const std::string& path, Fd& folder) {
  // O_NOFOLLOW makes a link at the name fail to open rather than lead elsewhere.
  folder.Reset(openat(at, name.c_str(), kFolderFlags));
  if (folder.Get() < 0) return SystemError(path, errno);
  struct stat status {};
  if (fstat(folder.Get(), &status) != 0) return SystemError(path, errno);
  if (status.st_uid != geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    // The descriptor is dropped so the caller never holds a folder that failed the check.
    folder.Reset();
    return Quoted(path) + " is not a private folder of this user";
  }
  return {};
}

// Opens the record's folder, created when missing and put in place of anything that
// is no folder, when `prepare` says so.
std::string OpenRecord(const std::string& record, bool prepare, Fd& folder) {
  const std::string state = StateFolder();
  if (state.empty()) return "no state folder: neither XDG_STATE_HOME nor HOME names one";
  if (prepare && !MakeFolders(state)) return SystemError(state, errno);
  Fd parent;
  if (std::string fault = OpenPrivateFolder(AT_FDCWD, state, state, parent); !fault.empty()) return fault;
  const std::string path = state + "/" + record;
  std::string fault = OpenPrivateFolder(parent.Get(), record, path, folder);
  // Without prepare, a failed open is reported as is.
  if (fault.empty() || !prepare) return fault;
  struct stat status {};
  // AT_SYMLINK_NOFOLLOW sees a link at the name as itself, not its target.
  const bool missing = fstatat(parent.Get(), record.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0;
  if (!missing && S_ISDIR(status.st_mode)) return fault;  // a folder not ours: left alone
  // With flag 0 unlinkat removes the link or file itself, never a link's target.
  if (!missing && unlinkat(parent.Get(), record.c_str(), 0) != 0) return SystemError(path, errno);
  // A folder created meanwhile is tolerated; the reopen below checks it anyway.
  if (mkdirat(parent.Get(), record.c_str(), 0700) != 0 && errno != EEXIST) return SystemError(path, errno);
  return OpenPrivateFolder(parent.Get(), record, path, folder);
}

}  // namespace

std::vector<std::string> ListUserRecord(const std::string& record) {
  std::vector<std::string> entries;
  Fd folder;
  if (!OpenRecord(record, false, folder).empty()) return entries;
  // The descriptor passes to the listing, which closedir then closes.
  DIR* listing = fdopendir(folder.Release());
  if (!listing) return entries;
  while (const dirent* entry = readdir(listing))
    if (entry->d_name[0] != '.') entries.emplace_back(entry->d_name);
  closedir(listing);
  return entries;
}

std::string PrepareUserRecord(const std::string& record) {
  Fd folder;
  return OpenRecord(record, true, folder);
}

std::string AddUserRecordEntry(const std::string& record, const std::string& entry) {
  Fd folder;
  if (std::string fault = OpenRecord(record, true, folder); !fault.empty()) return fault;
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const Fd file(openat(folder.Get(), entry.c_str(), flags, 0600));
  // An entry already present counts as added.
  if (file.Get() < 0 && errno != EEXIST) return SystemError(StateFolder() + "/" + record + "/" + entry, errno);
  return {};
}

void RemoveUserRecordEntry(const std::string& record, const std::string& entry) {
  Fd folder;
  // Failures, a missing record or entry included, are silently ignored.
  if (OpenRecord(record, false, folder).empty()) unlinkat(folder.Get(), entry.c_str(), 0);
}
