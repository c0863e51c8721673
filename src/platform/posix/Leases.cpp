/*
 * Requests a lease on the descriptor, gives it back at once if granted, and maps the outcome to
 * granted, refused or cannot-tell.
 */
#include "platform/posix/Leases.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>

LeaseAnswer AskLease(int fd, int type) {
  struct sigaction ignore {}, saved {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGIO, &ignore, &saved);
  const bool granted = fcntl(fd, F_SETLEASE, type) == 0;
  // Saved before the unlocking fcntl can overwrite errno.
  const int error = errno;
  if (granted) fcntl(fd, F_SETLEASE, F_UNLCK);
  sigaction(SIGIO, &saved, nullptr);
  if (granted) return LeaseAnswer::kGranted;
  return error == EAGAIN ? LeaseAnswer::kRefused : LeaseAnswer::kCannotTell;
}
