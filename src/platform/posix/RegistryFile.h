// The hive files of the registry store: where they lie, reading them, and replacing
// them atomically under a lock.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/posix/RegParser.h"

enum class RegHive { CurrentUser, LocalMachine };

// The root key name that the hive's file holds its keys under (HKEY_CURRENT_USER...).
const char* HiveRootName(RegHive hive);

// ${XDG_CONFIG_HOME:-$HOME/.config}/quillon/user.reg, or quillon/system.reg under the
// first folder of ${XDG_CONFIG_DIRS:-/etc/xdg}; the environment is read at each call
// and relative folders are ignored, as the XDG rules say.
std::string HivePath(RegHive hive);

struct HiveLoad {
  long error;                              // ERROR_SUCCESS, ERROR_ACCESS_DENIED or ERROR_BADDB
  std::shared_ptr<const RegKeyNode> root;  // set on success; empty when the file is missing
};

// The parsed hive file. A missing file is an empty hive; a file that may not be read,
// and anything but a regular file in its place (a FIFO, a device: never waited for),
// gives ERROR_ACCESS_DENIED; one that is not a well-formed .reg text (or is larger
// than any hive should be) gives ERROR_BADDB. The tree is parsed once and kept while
// the file stays the same (posix/HiveCache.h); callers must not change it.
HiveLoad LoadHive(const std::string& path);

// Hive texts parsed so far in this process, for tests and benchmarks.
std::size_t HiveParses();

// ERROR_SUCCESS when the hive file can be replaced (the file, if it exists, and its
// folder, or the nearest folder that exists, are writable), else ERROR_ACCESS_DENIED.
long CheckHiveWritable(const std::string& path);

// A change to a hive: edits the tree and returns ERROR_SUCCESS, setting *changed when
// the file needs writing; any other result leaves the file as it is.
using HiveChange = std::function<long(RegKeyNode& root, bool* changed)>;

// Applies a change: takes the lock (flock on "<path>.lock"), re-reads the file under
// it, applies the change and writes the result to a new file beside the old one,
// flushes it and renames it over the old one; the kept parsed hives are dropped. A file that cannot be parsed or read is
// never replaced. The file keeps its permissions; a new one gets new_file_mode. A
// symbolic link is followed, so the file it names is the one replaced.
long UpdateHive(const std::string& path, const HiveChange& change, unsigned new_file_mode);

// Called after the new file has been written and flushed, just before it is renamed
// over the old one, with the new file's path. Tests replace this to stop a write there.
using HiveRenameHook = void (*)(const std::string& new_file);
void SetHiveRenameHook(HiveRenameHook hook);
