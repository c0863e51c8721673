// The open job file that a TFileStream on the same path reads through (JobFile.h).
// Only the posix backends of the job file and the file stream use this.
#pragma once

#include <string>

struct JobFileBinding {
  int handle;  // the open job file, or -1 when its open failed
  int error;   // errno of the failed open, else 0
};

// Binds `path` to an open (or a failed open) for as long as the job file lives; one
// job file at a time. UnbindJobFile(path) undoes it.
void BindJobFile(const std::string& path, JobFileBinding binding);
void UnbindJobFile(const std::string& path);
// The binding of exactly `path`, or null.
const JobFileBinding* BoundJobFile(const std::string& path);
