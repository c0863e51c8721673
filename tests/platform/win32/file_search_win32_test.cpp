// The directory search reports the attribute words and last-write times that the file
// system keeps, and file times convert as the system converts them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "support/ScratchFolder.h"
#include "support/Win32Fixture.h"
#include "platform/FileSearch.h"
#include "platform/FileTime.h"
#include "platform/PathUtils.h"

namespace {

std::map<std::string, WIN32_FIND_DATAA> SearchAll(const std::string& folder) {
  std::map<std::string, WIN32_FIND_DATAA> found;
  WIN32_FIND_DATAA entry;
  const HFINDFILE search = FindFirstFileA(IncludeTrailingPathDelimiter(folder) + "*.*", entry);
  if (search == nullptr) return found;
  do {
    found[entry.cFileName] = entry;
  } while (FindNextFileA(search, entry));
  FindClose(search);
  return found;
}

struct AttributeCase {
  const char* name;
  std::uint32_t set;       // what SetFileAttributesA is given (0: left as created)
  std::uint32_t reported;  // what the search reports
  bool wineMayDrop;        // Wine keeps it only where the file system stores it
};

// A new file carries the archive bit; a file with no attribute left is reported with
// the "normal" marker alone.
const AttributeCase kAttributes[] = {
    {"plain.txt", 0, FILE_ATTRIBUTE_ARCHIVE, false},
    {"readonly.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE,
     false},
    {"hidden.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, true},
    {"system.txt", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, true},
    {"archived.txt", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL, true},
};

TEST(FileSearchWin32, ReportsTheAttributesTheFileSystemKeeps) {
  ScratchFolder dir;
  for (const AttributeCase& c : kAttributes) {
    WriteFile(dir / c.name, "job");
    if (c.set != 0) {
      ASSERT_TRUE(SetAttributes(dir / c.name, c.set)) << c.name;
    }
  }
  std::filesystem::create_directory(dir / "folder");
  WriteFile(dir / "folder/inner.txt", "job");

  const auto found = SearchAll(dir.Path().string());
  for (const AttributeCase& c : kAttributes) {
    ASSERT_TRUE(found.count(c.name)) << c.name;
    // The search reports what the system keeps for the file.
    EXPECT_EQ(found.at(c.name).dwFileAttributes, AttributesOf(dir / c.name)) << c.name;
    // Windows keeps every bit that was set. Wine keeps the hidden, system and archive
    // bits only where the Linux file system can store extended attributes; elsewhere
    // the check cannot be made, and the test says so instead of checking Wine's answer.
    if (c.wineMayDrop && AttributesOf(dir / c.name) != c.reported) {
      std::cout << "Wine did not keep the attributes of " << c.name << " (0x" << std::hex
                << AttributesOf(dir / c.name) << " instead of 0x" << c.reported << std::dec << ")\n";
      continue;
    }
    EXPECT_EQ(found.at(c.name).dwFileAttributes, c.reported) << c.name;
  }
  EXPECT_EQ(found.at("folder").dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(found.at(".").dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(found.count("inner.txt"), 0u);
  for (const AttributeCase& c : kAttributes) SetAttributes(dir / c.name, FILE_ATTRIBUTE_NORMAL);
}

TEST(FileSearchWin32, ReportsTheLastWriteTimeAsSet) {
  ScratchFolder dir;
  WriteFile(dir / "job.bin", "job");
  // 2024-02-29 13:45:17.5 UTC
  const std::uint64_t written = 133'536'879'175'000'000;
  ASSERT_TRUE(SetLastWriteTime(dir / "job.bin", written));
  const auto found = SearchAll(dir.Path().string());
  EXPECT_EQ(FileTimeValue(found.at("job.bin").ftLastWriteTime), written);
}

TEST(FileSearchWin32, MissingFolderOrNoMatchStartsNoSearch) {
  ScratchFolder dir;
  WIN32_FIND_DATAA entry;
  EXPECT_EQ(FindFirstFileA(dir / "absent\\*.*", entry), nullptr);
  EXPECT_EQ(FindFirstFileA(dir / "*.none", entry), nullptr);
  EXPECT_FALSE(FindClose(nullptr));
}

struct DosCase {
  const char* label;
  std::uint64_t fileTime;
  bool converts;
  std::uint16_t date, time;
};

const DosCase kDosCases[] = {
    // 1980-01-01 00:00:00, the first DOS instant
    {"FirstDosInstant", 119'600'064'000'000'000, true, 0 << 9 | 1 << 5 | 1, 0},
    // 2024-02-29 13:45:17.5: odd seconds and the fraction are dropped
    {"LeapDayOddSecond", 133'536'879'175'000'000, true, 44 << 9 | 2 << 5 | 29, 13 << 11 | 45 << 5 | 8},
    // 1979-12-31 23:59:58
    {"BeforeDosDates", 119'600'063'980'000'000, false, 0, 0},
};

TEST(FileTimeWin32, DosDateAndTimeAsTheSystemConverts) {
  for (const DosCase& c : kDosCases) {
    std::uint16_t date = 0xFFFF, time = 0xFFFF;
    EXPECT_EQ(FileTimeToDosDateTime(MakeFileTime(c.fileTime), date, time), c.converts) << c.label;
    if (!c.converts) continue;
    EXPECT_EQ(date, c.date) << c.label;
    EXPECT_EQ(time, c.time) << c.label;
  }
}

// The local time moves every file time by the same offset, whole minutes, at most a
// day either way.
TEST(FileTimeWin32, LocalTimeIsOneOffsetForAll) {
  const std::uint64_t times[] = {119'600'064'000'000'000, 133'536'879'175'000'000};
  std::int64_t offsets[2];
  for (int i = 0; i < 2; ++i) {
    FILETIME local;
    ASSERT_TRUE(FileTimeToLocalFileTime(MakeFileTime(times[i]), local));
    offsets[i] = static_cast<std::int64_t>(FileTimeValue(local) - times[i]);
  }
  EXPECT_EQ(offsets[0], offsets[1]);
  EXPECT_EQ(offsets[0] % (60 * 10'000'000LL), 0);
  EXPECT_LE(std::abs(offsets[0]), 86'400 * 10'000'000LL);
}

}  // namespace
