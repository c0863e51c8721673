// Parsed hive files kept for the rest of the process, so that a run which asks for its
// settings many times (the debug switch at start-up, then every value of the printer
// settings) parses each hive file once, and again only when the file has changed.
//
// A kept tree belongs to the path it was read through. It is used without reading the
// file again while the opened file is the same one (device and inode) with the same
// size, last-write time and change time. A file written within the timestamp
// granularity of its reading could be changed again without changing its times, so a
// tree read then (or from a file whose times lie in the future) is used only after the
// file's text has been read again and found to be the same (its length and digest).
// Every write of a hive through the store drops all kept trees.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/posix/RegParser.h"

class HiveCache {
 public:
  // Reads the whole text of the file; false when it cannot.
  using ReadText = std::function<bool(std::string& text)>;
  using Tree = std::shared_ptr<const RegKeyNode>;

  // The tree of the regular file `info` describes, opened through `path`: the kept one
  // while the file is known to be unchanged, else parsed from its text (read once by
  // read_text) and kept. Null when the text cannot be read (*read_failed set) or
  // parsed.
  Tree Load(const std::string& path, const struct stat& info, const ReadText& read_text, bool* read_failed);

  void Clear() { entries_.clear(); }
  // Hive texts parsed so far, for tests and benchmarks.
  std::size_t Parses() const { return parses_; }

 private:
  struct Stamp {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec written, changed;
    bool operator==(const Stamp& other) const;
  };
  struct Entry {
    Stamp stamp;
    bool recent;  // written too close to its reading to trust the stamp alone
    std::size_t length, digest;
    Tree tree;
  };
  static Stamp StampOf(const struct stat& info);
  static bool Recent(const Stamp& stamp, const timespec& now);

  std::map<std::string, Entry> entries_;
  std::size_t parses_ = 0;
};

// The process's kept hives.
HiveCache& KeptHives();
