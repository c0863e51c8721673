/*
 * Keeps one spool folder's printed-but-undeleted jobs, mirrored in the user record. The
 * constructor loads the entries that start with the folder's key. Remember and ForgetAllBut change
 * the record and the in-memory set together. CanRemember prepares the record so a failure shows up
 * before anything is printed. Each entry name is the folder key followed by the file's identity in
 * hex.
 */
#include "spooler/PrintedJobs.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "platform/system/UserState.h"

namespace {

const char* const kRecordName = "printed";

// FNV-1a: the spool folder's path cut to a key of fixed length. Two folders whose
// keys met would only forget each other's entries, so each job would print once more.
std::uint64_t FolderHash(const std::string& folder) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char c : folder) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ull;
  }
  return hash;
}

std::string FolderKey(const std::string& folder) {
  char key[24];
  // 16 hex digits plus a dash make 17 characters, which fit the 24-byte buffer; the dash separates
  // the key from the identity.
  std::snprintf(key, sizeof key, "%016" PRIx64 "-", FolderHash(folder));
  return key;
}

std::string IdentityText(const TFileIdentity& identity) {
  char text[80];
  std::snprintf(text, sizeof text, "%" PRIx64 "-%" PRIx64 "-%" PRIx64 "-%" PRIx64, identity.device, identity.fileIndex,
                static_cast<std::uint64_t>(identity.size), FileTimeValue(identity.lastWriteTime));
  return text;
}

}  // namespace

TPrintedJobs::TPrintedJobs(std::string spoolFolder) : folder_key_(FolderKey(spoolFolder)) {
  for (std::string& entry : ListUserRecord(kRecordName))
    if (entry.starts_with(folder_key_)) entries_.insert(std::move(entry));
}

std::string TPrintedJobs::EntryName(const TFileIdentity& identity) const {
  return folder_key_ + IdentityText(identity);
}

bool TPrintedJobs::Contains(const TFileIdentity& identity) const { return entries_.count(EntryName(identity)) != 0; }

bool TPrintedJobs::CanRemember() {
  fault_ = PrepareUserRecord(kRecordName);
  return fault_.empty();
}

bool TPrintedJobs::Remember(const TFileIdentity& identity) {
  std::string name = EntryName(identity);
  fault_ = AddUserRecordEntry(kRecordName, name);
  // On failure the entry stays out of the set, so Contains matches only jobs the record holds.
  if (!fault_.empty()) return false;
  entries_.insert(std::move(name));
  return true;
}

void TPrintedJobs::ForgetAllBut(const std::vector<TFileIdentity>& listed) {
  std::unordered_set<std::string> kept;
  for (const TFileIdentity& identity : listed) {
    std::string name = EntryName(identity);
    if (entries_.count(name) != 0) kept.insert(std::move(name));
  }
  for (const std::string& name : entries_)
    if (kept.count(name) == 0) RemoveUserRecordEntry(kRecordName, name);
  // Only entries already remembered that match a listed file survive; listed files that were never
  // remembered are not added.
  entries_ = std::move(kept);
}
