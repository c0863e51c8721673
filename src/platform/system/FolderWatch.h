// Whether the entries of a folder may have changed since it was last read, so that a
// listing can be kept instead of read again before every job.
//
// Changes this process makes itself are announced first (ExpectRemoval) and do not
// count. Where the system cannot watch the folder, every question answers "changed".
#pragma once

#include <memory>
#include <string>

class TFolderWatch {
 public:
  // Starts watching `folder`: entries created, removed, renamed, written, closed after
  // writing or given other attributes, and the folder itself moved or removed.
  explicit TFolderWatch(const std::string& folder);
  ~TFolderWatch();
  TFolderWatch(const TFolderWatch&) = delete;
  TFolderWatch& operator=(const TFolderWatch&) = delete;

  // False when the folder cannot be watched; Changed() then always answers true.
  bool Watching() const;

  // This process has just removed the entry `name` (a job file it deleted): its
  // removal is no change for the next Changed(). Call it after the removal.
  void ExpectRemoval(const std::string& name);

  // True when anything but the expected removals happened since the watch began or
  // since the last call; the expected removals are forgotten either way.
  bool Changed();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
