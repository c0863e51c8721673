// Kernel file leases used as a question about the other opens of a file: a read lease
// is refused while any process holds the file open for writing, a write lease while
// any other open of it exists at all.
//
// Leases are granted only to the file's owner (or with CAP_LEASE) and not on every
// file system: then the kernel cannot answer, which is not the same as "nobody".
#pragma once

enum class LeaseAnswer {
  kGranted,    // no conflicting open exists
  kRefused,    // a conflicting open exists
  kCannotTell  // not our file and no privilege, or no leases on this file system
};

// Asks for a lease of `type` (F_RDLCK or F_WRLCK) on `fd` and gives it back at once.
// The lease lives for a few instructions; an open() by someone else in that window
// makes the kernel send the lease-break signal (SIGIO, whose default action ends the
// process), so SIGIO is ignored for the length of the question.
LeaseAnswer AskLease(int fd, int type);
