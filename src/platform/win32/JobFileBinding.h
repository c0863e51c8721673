// The open job file that a TFileStream on the same path reads through (JobFile.h).
// Only the win32 backends of the job file and the file stream use this.
#pragma once

#include <cstdint>
#include <string>

struct JobFileBinding {
  std::intptr_t handle;  // the open job file (a HANDLE), or -1 when its open failed
  unsigned long error;   // GetLastError() of the failed open, else 0
};

// Binds `path` to an open (or a failed open) for as long as the job file lives; one
// job file at a time. UnbindJobFile(path) undoes it.
void BindJobFile(const std::string& path, JobFileBinding binding);
void UnbindJobFile(const std::string& path);
// The binding of exactly `path`, or null.
const JobFileBinding* BoundJobFile(const std::string& path);
