// The job file over CreateFileA. The queue's open shares reading and deletion but
// denies writers: while a writer still holds the file the open fails with a sharing
// violation, and while the queue holds it no writer can start. The writer check asks
// the share modes themselves with a second open that denies writers.
#include "platform/system/JobFile.h"

#include <optional>

#include "platform/win32/JobFileBinding.h"
#include "platform/win32/SystemCalls.h"
#include "platform/win32/SystemErrorText.h"

namespace {

constexpr std::uint32_t kDirectory = 0x10, kReparsePoint = 0x400;

std::optional<std::pair<std::string, JobFileBinding>> g_binding;

void* HandleOf(std::intptr_t handle) { return reinterpret_cast<void*>(handle); }
std::intptr_t ValueOf(void* handle) { return handle == nullptr ? -1 : reinterpret_cast<std::intptr_t>(handle); }

TFileIdentity IdentityOf(const win32::FileInfo& info) {
  return {info.volume, info.index, info.size, MakeFileTime(info.lastWriteTime)};
}

bool IsRegular(const win32::FileInfo& info) { return (info.attributes & (kDirectory | kReparsePoint)) == 0; }

bool EntryChanged(std::uint32_t error) {
  return error == win32::kErrorFileNotFound || error == win32::kErrorPathNotFound;
}

// Reads shared, writers refused, deletion allowed (the queue deletes a printed job
// while it still holds it).
constexpr std::uint32_t kDenyWriters = win32::kShareRead | win32::kShareDelete;

}  // namespace

void BindJobFile(const std::string& path, JobFileBinding binding) { g_binding.emplace(path, binding); }

void UnbindJobFile(const std::string& path) {
  if (g_binding && g_binding->first == path) g_binding.reset();
}

const JobFileBinding* BoundJobFile(const std::string& path) {
  return g_binding && g_binding->first == path ? &g_binding->second : nullptr;
}

TJobFile::TJobFile(const std::string& path, const TFileIdentity& listed) : path_(path) {
  std::uint32_t error = 0;
  void* file = win32::OpenExisting(path, win32::kGenericRead, kDenyWriters, error);
  const std::uint32_t readError = error;
  // A writer holds it: the entry is still looked at through an open for its
  // attributes alone, which no share mode refuses; Writers() then answers "writing".
  if (file == nullptr && readError == win32::kErrorSharingViolation)
    file = win32::OpenExisting(path, win32::kReadAttributes, win32::kShareAll, error);
  if (file == nullptr) {
    if (EntryChanged(error)) return;
    result_ = joFailed;
    open_error_ = SystemErrorText(error);
    BindJobFile(path_, {-1, error});
    return;
  }
  win32::FileInfo info;
  if (!win32::InfoOf(file, info) || !IsRegular(info) || !IdentityOf(info).SameFile(listed)) {
    win32::CloseFile(file);
    return;
  }
  handle_ = ValueOf(file);
  result_ = joOpen;
  if (readError == 0)
    BindJobFile(path_, {handle_, 0});
  else
    BindJobFile(path_, {-1, readError});
}

TJobFile::~TJobFile() {
  if (result_ != joChanged) UnbindJobFile(path_);
  if (handle_ != -1) win32::CloseFile(HandleOf(handle_));
}

TFileIdentity TJobFile::Identity() const {
  win32::FileInfo info;
  if (handle_ == -1 || !win32::InfoOf(HandleOf(handle_), info)) return {};
  return IdentityOf(info);
}

TWriterState TJobFile::Writers() const {
  if (handle_ == -1) return wsCannotTell;
  std::uint32_t error = 0;
  void* probe = win32::OpenExisting(path_, win32::kGenericRead, kDenyWriters, error);
  if (probe == nullptr) return error == win32::kErrorSharingViolation ? wsWriting : wsCannotTell;
  win32::FileInfo probed, held;
  const bool same = win32::InfoOf(probe, probed) && win32::InfoOf(HandleOf(handle_), held) &&
                    probed.volume == held.volume && probed.index == held.index;
  win32::CloseFile(probe);
  return same ? wsNoWriter : wsCannotTell;
}

bool TJobFile::StillNamedBy(const std::string& path) const {
  win32::FileInfo named, held;
  return handle_ != -1 && win32::InfoAt(path, named) && win32::InfoOf(HandleOf(handle_), held) &&
         named.volume == held.volume && named.index == held.index;
}
