// Whether another process may still be writing a file.
//
// The host writes a job file and then starts the spooler; on Linux nothing stops the
// spooler from opening a file that is still being written, so the queue asks this
// probe first and leaves such a file for a later pick. On Windows the probe asks the
// share modes themselves: an open that denies writers fails with a sharing violation.
#pragma once

#include <string>

// True when the regular file at `path` is held open for writing by some process
// (this one included). False when nobody writes it, and also when the probe cannot
// tell: the path does not name a regular file, cannot be opened for reading, or the
// system refuses the probe (a file owned by another user without the privilege to
// probe it, or a file system without support). On Windows also true while another
// process holds the file open sharing nothing at all. Never follows a symbolic link,
// never blocks, and changes nothing about the file.
bool HeldOpenForWriting(const std::string& path);
