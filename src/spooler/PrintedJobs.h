// Job files that were printed but could not be deleted (a spool folder the user may
// not write, for instance), remembered across runs so that each prints once instead
// of at every run.
//
// An entry is the file's identity (device, file index, size, last-write time) and its
// spool folder, kept in the user state file "kestrin-printed" (UserState.h). A file is
// skipped while its identity is unchanged; an entry whose file has changed or gone
// from its spool folder is forgotten, so a job written anew under the same name
// prints again. Entries of other spool folders are left as they are.
#pragma once

#include <string>
#include <vector>

#include "platform/FileIdentity.h"

class TPrintedJobs {
 public:
  // Loads the remembered entries (none when the state file is missing or unreadable;
  // lines that cannot be read are dropped).
  explicit TPrintedJobs(std::string spoolFolder);

  bool Contains(const TFileIdentity& identity) const;

  // Remembers a job of this spool folder that printed and stays; saved at once, so a
  // run that ends abruptly afterwards does not print it again.
  void Remember(const TFileIdentity& identity);

  // Forgets this folder's entries that no file of `listed` matches; saves when any
  // was forgotten.
  void ForgetAllBut(const std::vector<TFileIdentity>& listed);

 private:
  struct Entry {
    TFileIdentity identity;
    std::string spoolFolder;
  };
  void Save() const;

  std::string spool_folder_;
  std::vector<Entry> entries_;
};

// The state file's text for entries and back (exposed for tests): one line per entry,
// "<device> <file index> <size> <last-write time> <spool folder>", the numbers in
// decimal, the folder with '%', blanks and control bytes written as %XX.
std::string EscapeStateText(const std::string& text);
std::string UnescapeStateText(const std::string& text);
