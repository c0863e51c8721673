#include "spooler/uInstanceLock.h"

#include "platform/NamedLock.h"

namespace {

NamedObjectHandle lockHandle = 0;

}  // namespace

bool AcquireInstanceLock(const std::string& name) {
  if (lockHandle != 0) return true;
  bool alreadyExists = false;
  lockHandle = CreateNamedObject(name, alreadyExists);
  // Another process holds the object: the handle just opened on it is deliberately
  // left open; the process ends right after.
  if (lockHandle != 0 && alreadyExists) lockHandle = 0;
  return lockHandle != 0;
}

void FinaliseInstanceLock() {
  CloseNamedObject(lockHandle);
  lockHandle = 0;
}
