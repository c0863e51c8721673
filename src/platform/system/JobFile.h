// One job file of the spool folder, opened once for the whole of its print attempt.
//
// Between the folder's listing and the job's print someone may swap the entry for a
// link, a FIFO or another file. The queue therefore opens the listed entry once,
// without following a link and without blocking, checks that it is the very file the
// listing saw, asks through that open whether anyone still writes it, and has the job
// printers read it through that same open; the entry is deleted only while it still
// names that file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileIdentity.h"

// Whether some process (this one included) holds a file open for writing.
enum TWriterState {
  wsNoWriter,
  wsWriting,
  // The system will not say: a file of another user (without the privilege to ask),
  // or a file system that cannot answer. Never to be taken for wsNoWriter.
  wsCannotTell
};

enum TJobOpenResult {
  joOpen,     // open: the regular file the listing saw
  joChanged,  // nothing is held: the entry is gone, or no longer that regular file
  joFailed    // the file is there but cannot be opened (OpenError() says why)
};

class TJobFile {
 public:
  // Opens `path` for reading without following a link and without blocking, and
  // checks that it is a regular file with the device and file index of `listed`.
  // While the object lives, a TFileStream opened on `path` in this process reads
  // through this open (or, after joFailed, fails with its error) instead of opening
  // the path again: the job printers, which take a path, so read what was checked.
  TJobFile(const std::string& path, const TFileIdentity& listed);
  ~TJobFile();
  TJobFile(const TJobFile&) = delete;
  TJobFile& operator=(const TJobFile&) = delete;

  TJobOpenResult Result() const { return result_; }
  // The system's error text of a failed open; empty otherwise.
  const std::string& OpenError() const { return open_error_; }

  // The open file as it is now (size and last-write time may have moved since the
  // listing). Only after joOpen.
  TFileIdentity Identity() const;
  // Asked through the open. Only after joOpen.
  TWriterState Writers() const;
  // Whether `path` still names this very file, so deleting the entry cannot remove
  // another file put in its place. Only after joOpen.
  bool StillNamedBy(const std::string& path) const;

 private:
  std::string path_;
  std::intptr_t handle_ = -1;  // a descriptor on Linux, a HANDLE on Windows
  TJobOpenResult result_ = joChanged;
  std::string open_error_;
};
