#include "spooler/uInstanceLock.h"

#include "platform/Exceptions.h"
#include "platform/system/FolderLock.h"
#include "platform/system/NamedLock.h"
#include "platform/PathUtils.h"

namespace {

NamedObjectHandle lockHandle = 0;
bool lockFolderMissing = false;  // no safe folder for the object: none taken
FolderLockHandle spoolLockHandle = 0;

}  // namespace

bool AcquireInstanceLock(const std::string& name) {
  if (lockHandle != 0 || lockFolderMissing) return true;
  if (NamedObjectFolder().empty()) {
    lockFolderMissing = true;
    return true;
  }
  bool alreadyExists = false;
  std::string problem;
  lockHandle = CreateNamedObject(name, alreadyExists, problem);
  if (lockHandle == 0) throw EInOutError("The instance lock cannot be taken. " + problem);
  // Another process holds the object: the handle just opened on it is deliberately
  // left open; the process ends right after.
  if (alreadyExists) lockHandle = 0;
  return lockHandle != 0;
}

bool AcquireSpoolLock(const std::string& spoolFolder) {
  if (spoolLockHandle != 0) return true;
  std::string problem;
  const std::string folder = spoolFolder.substr(0, spoolFolder.find_last_not_of(PathDelimiter) + 1);
  switch (LockFolder(folder, spoolLockHandle, problem)) {
    case flTaken:
      return true;
    case flNoFolder:
      return true;  // nothing to print: the queue finds the folder missing
    case flHeldElsewhere:
      return false;
    case flUnavailable:
      break;
  }
  throw EInOutError("The spool folder cannot be locked. " + problem);
}

void FinaliseInstanceLock() {
  CloseNamedObject(lockHandle);
  lockHandle = 0;
  lockFolderMissing = false;
  UnlockFolder(spoolLockHandle);
  spoolLockHandle = 0;
}
