#include "spooler/PrintedJobs.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <utility>

#include "platform/UserState.h"

namespace {

const char* const kStateName = "kestrin-printed";

bool NeedsEscape(unsigned char c) { return c <= ' ' || c == '%' || c == 0x7F; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EscapeStateText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (!NeedsEscape(static_cast<unsigned char>(c))) {
      out += c;
      continue;
    }
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
    out += hex;
  }
  return out;
}

std::string UnescapeStateText(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0) {
      out += text[i];
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

TPrintedJobs::TPrintedJobs(std::string spoolFolder) : spool_folder_(std::move(spoolFolder)) {
  std::istringstream lines(ReadUserState(kStateName));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    Entry entry;
    std::uint64_t lastWrite = 0;
    std::string folder;
    if (fields >> entry.identity.device >> entry.identity.fileIndex >> entry.identity.size >> lastWrite >> folder) {
      entry.identity.lastWriteTime = MakeFileTime(lastWrite);
      entry.spoolFolder = UnescapeStateText(folder);
      entries_.push_back(std::move(entry));
    }
  }
}

bool TPrintedJobs::Contains(const TFileIdentity& identity) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.spoolFolder == spool_folder_ && entry.identity == identity;
  });
}

void TPrintedJobs::Remember(const TFileIdentity& identity) {
  if (Contains(identity)) return;
  entries_.push_back({identity, spool_folder_});
  Save();
}

void TPrintedJobs::ForgetAllBut(const std::vector<TFileIdentity>& listed) {
  const auto gone = [&](const Entry& entry) {
    return entry.spoolFolder == spool_folder_ && std::find(listed.begin(), listed.end(), entry.identity) == listed.end();
  };
  const auto kept = std::remove_if(entries_.begin(), entries_.end(), gone);
  if (kept == entries_.end()) return;
  entries_.erase(kept, entries_.end());
  Save();
}

void TPrintedJobs::Save() const {
  std::string text;
  for (const Entry& entry : entries_) {
    text += std::to_string(entry.identity.device) + " " + std::to_string(entry.identity.fileIndex) + " " +
            std::to_string(entry.identity.size) + " " + std::to_string(FileTimeValue(entry.identity.lastWriteTime)) +
            " " + EscapeStateText(entry.spoolFolder) + "\n";
  }
  WriteUserState(kStateName, text);
}
