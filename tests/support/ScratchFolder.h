// A test's own temporary folder, removed with everything in it when the object goes,
// and the few ways of making entries that the program and its platform pieces meet:
// files with chosen last-write times, links, FIFOs, read-only files. The folder itself
// is made with the standard library alone, so tests of both systems use it; only the
// entries that need POSIX calls are Linux-only. File helpers come with it (Files.h).
#pragma once

#ifdef _WIN32
#include "Win32Fixture.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "Files.h"

class ScratchFolder {
 public:
  // The folder is <temp>/<prefix>-<random hex>, created by this process alone (a name
  // that exists already is never reused); the prefix tells whose folder a leftover is.
  explicit ScratchFolder(const std::string& prefix = "kestrin-test") {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "-%08x", static_cast<unsigned>(random()));
      const std::filesystem::path candidate = temp / (prefix + suffix);
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) {
        path_ = candidate;
        return;
      }
      if (error) throw std::runtime_error("cannot create a folder in " + temp.string());
    }
    throw std::runtime_error("no free temporary folder name in " + temp.string());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The full path of `name` in the folder.
  std::string operator/(const std::string& name) const { return (Path() / name).string(); }

  // Makes the folder `name` (and those above it); returns its full path.

  std::string Folder(const std::string& name) const {
    std::filesystem::create_directories(Path() / name);
    return (Path() / name).string();
  }

  // Writes (or replaces) the file `name`, making the folders above it; returns its full
  // path. Raises when the file cannot be written.
  std::string Write(const std::string& name, const std::string& bytes = "job") const {
    const std::string file = *this / name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file);
    return file;
  }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    return Write(name, std::string(bytes.begin(), bytes.end()));
  }

  // A file whose last-write time is `seconds` after 1970-01-01 00:00 UTC (may be
  // negative) plus `nanoseconds`.
  std::string WriteAt(const std::string& name, long long seconds, long nanoseconds = 0) const {
    const std::string file = Write(name);
    SetLastWriteTime(file, seconds, nanoseconds);
    return file;
  }

  static void SetLastWriteTime(const std::string& file, long long seconds, long nanoseconds = 0) {
#ifdef _WIN32
    // File times count 100-nanosecond steps from 1601-01-01 UTC.
    constexpr long long kSecondsFrom1601To1970 = 11'644'473'600;
    const auto steps = static_cast<std::uint64_t>((seconds + kSecondsFrom1601To1970) * 10'000'000 + nanoseconds / 100);
    if (!::SetLastWriteTime(file, steps)) throw std::runtime_error("SetFileTime failed for " + file);
#else
    const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds}, {static_cast<time_t>(seconds), nanoseconds}};
    if (utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
      throw std::runtime_error("utimensat failed for " + file);
    }
#endif
  }

  // Links and FIFOs are made with POSIX calls: Linux tests only.
#ifndef _WIN32
  std::string Link(const std::string& name, const std::string& target) const {
    std::filesystem::create_symlink(target, Path() / name);
    return *this / name;
  }

  std::string Fifo(const std::string& name) const {
    const std::string file = *this / name;
    if (mkfifo(file.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return file;
  }

#endif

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

 private:
  std::filesystem::path path_;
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
#ifdef _WIN32
  return static_cast<long long>(_mkgmtime(&time));
#else
  return static_cast<long long>(timegm(&time));
#endif
}
