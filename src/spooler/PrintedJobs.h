// Job files that were printed but could not be deleted (a spool folder the user may
// not write, for instance), remembered across runs so that each prints once instead
// of at every run.
//
// An entry is the file's identity (device, file index, size, last-write time) and its
// spool folder, kept as one name of the user record "printed" (UserState.h): runs of
// one user on different spool folders, even at the same time, add and forget their
// own entries without touching the others', and remembering a job costs the same
// however many are remembered. A file is skipped while its identity is unchanged; an
// entry whose file has changed or gone from its spool folder is forgotten, so a job
// written anew under the same name prints again.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/FileIdentity.h"

class TPrintedJobs {
 public:
  // Reads this spool folder's entries (none when the record is missing or cannot be
  // used as it is).
  explicit TPrintedJobs(std::string spoolFolder);

  bool Contains(const TFileIdentity& identity) const;

  // Whether a job could be remembered now: the record is made ready (UserState.h).
  // False when it cannot be kept; Fault() then says why.
  bool CanRemember();

  // Remembers a job of this spool folder that printed and stays, at once, so a run
  // that ends abruptly afterwards does not print it again. False when the record
  // cannot be kept; Fault() then says why.
  bool Remember(const TFileIdentity& identity);

  // Forgets this folder's entries that no file of `listed` matches.
  void ForgetAllBut(const std::vector<TFileIdentity>& listed);

  // Why the record could not be kept, the last time it could not.
  const std::string& Fault() const { return fault_; }

 private:
  std::string EntryName(const TFileIdentity& identity) const;

  std::string folder_key_;                   // what every entry name of this spool folder starts with
  std::unordered_set<std::string> entries_;  // this folder's
  std::string fault_;
};
