/*
 * Opens a job file only when it is still the regular file that a directory listing described. It
 * then records the open descriptor, or the errno of a failed open, in one process-wide binding
 * keyed by path, so that a file stream on the same path can read through it. The destructor drops
 * the binding, unless result_ is still joChanged, and then closes the descriptor. Writers() asks
 * the kernel through a momentary read lease whether anyone holds the file open for writing.
 * StillNamedBy() checks whether the path still names the open file.
 */
#include "platform/system/JobFile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/posix/JobFileBinding.h"
#include "platform/posix/Leases.h"

namespace {

// Holds at most one binding; a second BindJobFile replaces the first, whatever its path.
std::optional<std::pair<std::string, JobFileBinding>> g_binding;

// Packs device, inode, size and modification time (seconds and nanoseconds) so that
// TFileIdentity::SameFile can compare them with the listing.
TFileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::int64_t>(status.st_size),
          FileTimeFromUnix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec)};
}

// A link (O_NOFOLLOW refuses it), a vanished entry or a non-directory on the way: the
// entry is no longer what the listing saw.
bool EntryChanged(int error) { return error == ENOENT || error == ELOOP || error == ENOTDIR; }

}  // namespace

void BindJobFile(const std::string& path, JobFileBinding binding) { g_binding.emplace(path, binding); }

void UnbindJobFile(const std::string& path) {
  // Only a binding of this exact path is removed, so a later bind of another path is left alone.
  if (g_binding && g_binding->first == path) g_binding.reset();
}

const JobFileBinding* BoundJobFile(const std::string& path) {
  return g_binding && g_binding->first == path ? &g_binding->second : nullptr;
}

TJobFile::TJobFile(const std::string& path, const TFileIdentity& listed) : path_(path) {
  handle_ = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle_ < 0) {
    const int error = errno;
    // A changed entry is not reported as a failure: result_ is not touched and nothing is bound.
    if (EntryChanged(error)) return;
    result_ = joFailed;
    open_error_ = strerror(error);
    // Failed opens are bound too, with handle -1 and the errno, so a stream on this path sees the
    // same failure.
    BindJobFile(path_, {-1, error});
    return;
  }
  struct stat status {};
  // A non-regular file, or one whose identity differs from the listing, is closed and treated like
  // a changed entry, without a binding.
  if (fstat(handle_, &status) != 0 || !S_ISREG(status.st_mode) || !IdentityOf(status).SameFile(listed)) {
    close(handle_);
    handle_ = -1;
    return;
  }
  // O_NONBLOCK only kept open() from hanging on a FIFO; regular files ignore it.
  fcntl(handle_, F_SETFL, fcntl(handle_, F_GETFL) & ~O_NONBLOCK);
  result_ = joOpen;
  BindJobFile(path_, {static_cast<int>(handle_), 0});
}

TJobFile::~TJobFile() {
  if (result_ != joChanged) UnbindJobFile(path_);
  if (handle_ >= 0) close(handle_);
}

TFileIdentity TJobFile::Identity() const {
  struct stat status {};
  // Gives a default identity when nothing is open or fstat fails.
  if (handle_ < 0 || fstat(handle_, &status) != 0) return {};
  return IdentityOf(status);
}

TWriterState TJobFile::Writers() const {
  if (handle_ < 0) return wsCannotTell;
  // A read lease is granted only while no open for writing exists, so a grant means no writer.
  switch (AskLease(handle_, F_RDLCK)) {
    case LeaseAnswer::kGranted: return wsNoWriter;
    case LeaseAnswer::kRefused: return wsWriting;
    case LeaseAnswer::kCannotTell: break;
  }
  return wsCannotTell;
}

bool TJobFile::StillNamedBy(const std::string& path) const {
  struct stat named {}, held {};
  // lstat looks at what the path names now without following a link there; false when nothing is
  // open or either lookup fails.
  return handle_ >= 0 && lstat(path.c_str(), &named) == 0 && fstat(handle_, &held) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}
