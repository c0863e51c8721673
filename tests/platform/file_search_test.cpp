/*
 * Tests the FindFirstFileA/FindNextFileA/FindClose search over a scratch folder. The Search helper
 * runs one search to its end, collects each entry by name and checks that the handle closes, so
 * tests can compare whole listings. The tests cover the attribute word reported for each kind of
 * entry, link timestamps, name masks, folders that cannot be searched, and entries removed while a
 * search is open.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/FileSearch.h"
#include "support/ScratchFolder.h"

namespace {

// Every entry that a search for `pattern` yields, by name.
std::map<std::string, WIN32_FIND_DATAA> Search(const std::string& pattern) {
  // Keyed by name, so the map's size counts distinct names; a null handle means nothing matched
  // and gives an empty map.
  std::map<std::string, WIN32_FIND_DATAA> entries;
  WIN32_FIND_DATAA data;
  HFINDFILE search = FindFirstFileA(pattern, data);
  if (search == nullptr) return entries;
  do entries[data.cFileName] = data;
  while (FindNextFileA(search, data));
  EXPECT_TRUE(FindClose(search));
  return entries;
}

TEST(FileSearch, ReportsTheAttributeWordOfEveryKindOfEntry) {
  ScratchFolder folder;
  folder.Write("plain");
  folder.Write("no-dot-name");
  folder.ReadOnly("readonly.txt");
  folder.Write(".hidden");
  folder.Folder("sub");
  folder.Write("sub/inner");
  folder.Link("link", folder / "plain");
  folder.Link("dangling", folder / "nowhere");
  folder.Link("folder-link", folder / "sub");
  folder.Fifo("fifo");

  // The mask *.* also matches names without a dot, such as no-dot-name and fifo, and the listing
  // includes . and .. as well.
  const auto entries = Search(folder / "*.*");
  const std::map<std::string, std::uint32_t> expected = {
      {".", 0x12},     {"..", 0x12},         {"plain", 0x20}, {"no-dot-name", 0x20}, {"readonly.txt", 0x21},
      {".hidden", 0x22}, {"sub", 0x10},      {"link", 0x400}, {"dangling", 0x400},   {"folder-link", 0x400},
      {"fifo", 0x4},
  };
  ASSERT_EQ(entries.size(), expected.size());
  for (const auto& [name, attributes] : expected) {
    ASSERT_TRUE(entries.count(name)) << name;
    EXPECT_EQ(entries.at(name).dwFileAttributes, attributes) << name;
  }
}

TEST(FileSearch, ReportsTheLastWriteTimeOfTheEntryItselfNotOfALinkTarget) {
  ScratchFolder folder;
  const std::string file = folder.WriteAt("job", UtcSeconds(2021, 3, 4, 5, 6, 7), 123'456'789);
  folder.Link("link", file);
  // Only the link itself gets the older time, so its entry shows whether the search reads the link
  // or its target.
  ScratchFolder::SetLastWriteTime(folder / "link", UtcSeconds(2001, 1, 1));
  const auto entries = Search(folder / "*.*");
  EXPECT_EQ(FileTimeValue(entries.at("job").ftLastWriteTime),
            FileTimeValue(FileTimeFromUnix(UtcSeconds(2021, 3, 4, 5, 6, 7), 123'456'789)));
  EXPECT_EQ(FileTimeValue(entries.at("link").ftLastWriteTime),
            FileTimeValue(FileTimeFromUnix(UtcSeconds(2001, 1, 1), 0)));
}

TEST(FileSearch, MatchesNameMasks) {
  ScratchFolder folder;
  folder.Write("a.txt");
  folder.Write("b.TXT");
  folder.Write("c");
  EXPECT_EQ(Search(folder / "*").size(), 5u);
  EXPECT_EQ(Search(folder / "*.txt").size(), 1u);
  EXPECT_EQ(Search(folder / "?.???").size(), 2u);
  EXPECT_TRUE(Search(folder / "*.pdf").empty());
}

TEST(FileSearch, AMissingOrUnreadableFolderCannotBeSearched) {
  ScratchFolder folder;
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA(folder / "missing/*.*", data), nullptr);
  folder.Write("file");
  // A regular file in the folder position fails just as a missing folder does.
  EXPECT_EQ(FindFirstFileA(folder / "file/*.*", data), nullptr);
  EXPECT_FALSE(FindNextFileA(nullptr, data));
  EXPECT_FALSE(FindClose(nullptr));
}

TEST(FileSearch, LeavesOutEntriesThatVanishDuringTheSearch) {
  const auto name = [](int i) {
    std::string text = "f";
    text += std::to_string(i);
    return text;
  };
  ScratchFolder folder;
  for (int i = 0; i < 20; ++i) folder.Write(name(i));
  WIN32_FIND_DATAA data;
  HFINDFILE search = FindFirstFileA(folder / "*.*", data);
  ASSERT_NE(search, nullptr);
  for (int i = 0; i < 20; ++i) std::filesystem::remove(folder / name(i));
  // The folder may still list removed names from what it has already read; the
  // search must not report them.
  while (FindNextFileA(search, data)) EXPECT_NE(data.cFileName[0], 'f') << data.cFileName;
  FindClose(search);
}

}  // namespace
