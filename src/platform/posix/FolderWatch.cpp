#include "platform/system/FolderWatch.h"

#include <errno.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <set>

namespace {

// Reads of our own (IN_OPEN, IN_ACCESS, IN_CLOSE_NOWRITE) are left out: the queue
// opens every job it prints and every file it probes.
constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                   IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// An entry's removal by this process: its deletion, and the change of its link count
// that the kernel reports with it.
constexpr std::uint32_t kRemovalEvents = IN_DELETE | IN_ATTRIB;

}  // namespace

struct TFolderWatch::State {
  int inotify = -1;
  bool changed = false;  // seen in an earlier read, not yet answered
  bool dead = false;
  std::set<std::string> expected;

  // Reads what has queued up; false when reading failed (then all counts as changed).
  bool Drain() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t got = read(inotify, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return errno == EAGAIN;
      if (got == 0) return false;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        Note(*event);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  void Note(const inotify_event& event) {
    // The folder itself went or moved: the watch sees nothing from here on.
    if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) dead = true;
    const bool expectedRemoval = event.len > 0 && (event.mask & ~kRemovalEvents & ~IN_ISDIR) == 0 &&
                                 expected.count(event.name) != 0;
    if (!expectedRemoval) changed = true;
  }
};

TFolderWatch::TFolderWatch(const std::string& folder) : state_(std::make_unique<State>()) {
  state_->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (state_->inotify < 0) return;
  if (inotify_add_watch(state_->inotify, folder.c_str(), kChanges | IN_ONLYDIR | IN_DONT_FOLLOW) < 0) {
    close(state_->inotify);
    state_->inotify = -1;
  }
}

TFolderWatch::~TFolderWatch() {
  if (state_->inotify >= 0) close(state_->inotify);
}

bool TFolderWatch::Watching() const { return state_->inotify >= 0; }

void TFolderWatch::ExpectRemoval(const std::string& name) { state_->expected.insert(name); }

bool TFolderWatch::Changed() {
  const bool readable = Watching() && state_->Drain();
  const bool changed = !readable || state_->changed || state_->dead;
  state_->changed = false;
  state_->expected.clear();
  return changed;
}
