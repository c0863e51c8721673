/*
 * Implements the keeping of parsed hives. Load trusts an entry's stamp alone only when the entry
 * is not marked recent. Otherwise it reads the text and compares its length and digest, and it
 * parses again only when they differ. KeptHives gives the single process-wide cache.
 */
#include "platform/posix/HiveCache.h"

#include <string_view>
#include <utility>

namespace {

// Longer than the coarsest timestamps a hive's file system may keep (2 s on FAT).
constexpr time_t kTimestampGranularity = 2;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool NotBefore(const timespec& time, const timespec& limit) {
  return time.tv_sec > limit.tv_sec || (time.tv_sec == limit.tv_sec && time.tv_nsec >= limit.tv_nsec);
}

// Because this is std::hash, an equal length and an equal hash are taken to mean equal text.
std::size_t Digest(const std::string& text) { return std::hash<std::string_view>()(text); }

}  // namespace

bool HiveCache::Stamp::operator==(const Stamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         SameTime(written, other.written) && SameTime(changed, other.changed);
}

HiveCache::Stamp HiveCache::StampOf(const struct stat& info) {
  return Stamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

bool HiveCache::Recent(const Stamp& stamp, const timespec& now) {
  // For example, with now at 100.5 s the limit is 98.5 s, so a file last written at 99.0 s is
  // still recent.
  const timespec limit{now.tv_sec - kTimestampGranularity, now.tv_nsec};
  return NotBefore(stamp.written, limit) || NotBefore(stamp.changed, limit);
}

HiveCache::Tree HiveCache::Load(const std::string& path, const struct stat& info, const ReadText& read_text,
                                bool* read_failed) {
  *read_failed = false;
  const Stamp stamp = StampOf(info);
  const auto kept = entries_.find(path);
  // The tree is reused without reading the file only when the entry was not recent and every field
  // of the stamp matches.
  if (kept != entries_.end() && !kept->second.recent && kept->second.stamp == stamp) return kept->second.tree;

  // Taken before the text is read: a write after this moment gets a later time.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::string text;
  if (!read_text(text)) {
    *read_failed = true;
    return nullptr;
  }
  const std::size_t digest = Digest(text);
  // The text is taken as unchanged, so the stamp is refreshed and recency is judged again, which
  // lets a later call skip the read once the file has aged.
  if (kept != entries_.end() && kept->second.length == text.size() && kept->second.digest == digest) {
    kept->second.stamp = stamp;
    kept->second.recent = Recent(stamp, now);
    return kept->second.tree;
  }
  ++parses_;
  auto parsed = ParseRegText(text);
  if (!parsed) {
    // A text that fails to parse drops any older entry for the path, so a stale tree is never
    // returned for it.
    entries_.erase(path);
    return nullptr;
  }
  Tree tree(std::move(*parsed));
  entries_[path] = Entry{stamp, Recent(stamp, now), text.size(), digest, tree};
  return tree;
}

HiveCache& KeptHives() {
  // Never destroyed: taking a large tree apart at exit would only cost time.
  static HiveCache& hives = *new HiveCache;
  return hives;
}
