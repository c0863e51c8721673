// A test's own temporary folder (a TempDir) with the few ways of making entries that
// the queue and its platform pieces meet: files with chosen last-write times, links,
// FIFOs, read-only files.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "../support/TempDir.h"

class ScratchFolder : public TempDir {
 public:
  ScratchFolder() : TempDir("kestrin-spool") {}

  std::string Folder(const std::string& name) const {
    std::filesystem::create_directories(Path() / name);
    return (Path() / name).string();
  }

  std::string Write(const std::string& name, const std::string& bytes = "job") const {
    const std::string file = *this / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file);
    return file;
  }

  // The bytes of a file; empty when it cannot be read.
  std::string ReadAll(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // A file whose last-write time is `seconds` after 1970-01-01 00:00 UTC (may be
  // negative) plus `nanoseconds`.
  std::string WriteAt(const std::string& name, long long seconds, long nanoseconds = 0) const {
    const std::string file = Write(name);
    SetLastWriteTime(file, seconds, nanoseconds);
    return file;
  }

  static void SetLastWriteTime(const std::string& file, long long seconds, long nanoseconds = 0) {
    const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds}, {static_cast<time_t>(seconds), nanoseconds}};
    if (utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
      throw std::runtime_error("utimensat failed for " + file);
    }
  }

  std::string Link(const std::string& name, const std::string& target) const {
    std::filesystem::create_symlink(target, Path() / name);
    return *this / name;
  }

  std::string Fifo(const std::string& name) const {
    const std::string file = *this / name;
    if (mkfifo(file.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return file;
  }

  std::string ReadOnly(const std::string& name) const {
    const std::string file = Write(name);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    return file;
  }

  // The names in `folder` (relative to this one; "" for this one itself).
  std::set<std::string> Names(const std::string& folder = "") const {
    std::set<std::string> names;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(Path() / folder, missing)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

// Seconds since 1970 of a UTC calendar time (for readable last-write times).
inline long long UtcSeconds(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return static_cast<long long>(timegm(&time));
}
