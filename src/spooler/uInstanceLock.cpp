#include "spooler/uInstanceLock.h"

#include "platform/FolderLock.h"
#include "platform/NamedLock.h"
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
  lockHandle = CreateNamedObject(name, alreadyExists);
  // Another process holds the object: the handle just opened on it is deliberately
  // left open; the process ends right after.
  if (lockHandle != 0 && alreadyExists) lockHandle = 0;
  return lockHandle != 0;
}

bool AcquireSpoolLock(const std::string& spoolFolder) {
  if (spoolLockHandle != 0) return true;
  const std::string spool = spoolFolder.substr(0, spoolFolder.find_last_not_of(PathDelimiter) + 1);
  return LockFolder(ExtractFilePath(spool), spoolLockHandle) != flHeldElsewhere;
}

void FinaliseInstanceLock() {
  CloseNamedObject(lockHandle);
  lockHandle = 0;
  lockFolderMissing = false;
  UnlockFolder(spoolLockHandle);
  spoolLockHandle = 0;
}
