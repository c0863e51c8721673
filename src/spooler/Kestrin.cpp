/*
 * Picks one run mode after taking the instance lock: the queue when arguments are given, else
 * printer setup.
 */
#include "spooler/Kestrin.h"

#include "platform/CommandLine.h"
#include "spooler/PrinterSettings.h"
#include "spooler/SpoolQueue.h"
#include "spooler/uInstanceLock.h"

const char* const kInstanceLockName = "{01FD3150-05B4-4638-9F90-C0A7D18E22E2}";

void Kestrin() {
  if (!AcquireInstanceLock(kInstanceLockName)) return;
  if (ParamCount() > 0) {
    if (AcquireSpoolLock(SpoolFolder())) ProcessSpool();
  } else {
    RunPrinterSetup();
  }
}
