#include "spooler/SpoolListing.h"

#include <algorithm>
#include <utility>

#include "platform/FileSearch.h"
#include "platform/system/FolderWatch.h"

namespace {

// 1 January 1980, 00:00, as a file time: the first instant a DOS date can name.
constexpr std::uint64_t kFirstDosFileTime = 119'600'064'000'000'000;

// The oldest and newest stamps a DOS date and time can carry.
constexpr std::uint16_t kFirstDosDate = 0 << 9 | 1 << 5 | 1, kFirstDosTime = 0;
constexpr std::uint16_t kLastDosDate = 127 << 9 | 12 << 5 | 31, kLastDosTime = 23 << 11 | 59 << 5 | 29;

bool IsEligible(std::uint32_t attributes) { return attributes == (attributes & FILE_ATTRIBUTE_ARCHIVE); }

class SearchGuard {
 public:
  explicit SearchGuard(HFINDFILE search) : search_(search) {}
  ~SearchGuard() { FindClose(search_); }
  SearchGuard(const SearchGuard&) = delete;
  SearchGuard& operator=(const SearchGuard&) = delete;

 private:
  HFINDFILE search_;
};

struct Stamped {
  TDateValue stamp;
  SpoolEntry entry;
};

}  // namespace

TDateValue JobTimeStamp(const FILETIME& lastWriteTime) {
  FILETIME local;
  FileTimeToLocalFileTime(lastWriteTime, local);
  std::uint16_t fatDate = 0, fatTime = 0;
  if (FileTimeToDosDateTime(local, fatDate, fatTime)) return DosDateTimeToDateTime(fatDate, fatTime);
  if (FileTimeValue(local) < kFirstDosFileTime) return DosDateTimeToDateTime(kFirstDosDate, kFirstDosTime);
  return DosDateTimeToDateTime(kLastDosDate, kLastDosTime);
}

TSpoolListing::TSpoolListing(std::string folder, bool watch) : folder_(std::move(folder)) {
  if (watch) watch_ = std::make_unique<TFolderWatch>(folder_);
}

TSpoolListing::~TSpoolListing() = default;

const std::vector<SpoolEntry>& TSpoolListing::NewestFirst() {
  // Asked every time, so that changes seen now are not reported again after the read.
  const bool changed = watch_ == nullptr || watch_->Changed();
  if (changed || stale_) Read();
  return entries_;
}

void TSpoolListing::Removed(const std::string& name) {
  if (watch_) watch_->ExpectRemoval(name);
  // The deleted job is nearly always the oldest entry, the last one.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->name == name) {
      entries_.erase(std::next(it).base());
      return;
    }
  }
}

void TSpoolListing::Read() {
  stale_ = false;
  ++reads_;
  entries_.clear();
  std::vector<Stamped> stamped;
  WIN32_FIND_DATAA entry;
  const HFINDFILE search = FindFirstFileA(folder_ + "*.*", entry);
  if (search == nullptr) return;
  SearchGuard guard(search);
  do {
    if (IsEligible(entry.dwFileAttributes))
      stamped.push_back({JobTimeStamp(entry.ftLastWriteTime), {entry.cFileName, entry.identity}});
  } while (FindNextFileA(search, entry));
  // Equal stamps keep the search's order; the whole list is then turned round.
  std::stable_sort(stamped.begin(), stamped.end(), [](const Stamped& a, const Stamped& b) { return a.stamp < b.stamp; });
  entries_.reserve(stamped.size());
  for (auto it = stamped.rbegin(); it != stamped.rend(); ++it) entries_.push_back(std::move(it->entry));
}
