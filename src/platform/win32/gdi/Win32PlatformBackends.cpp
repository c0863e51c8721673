// The real backends on Windows. Printing through GDI, the print dialog and the
// progress window are installed here as they are added; until then the printer
// object has no device: the printer list is empty and printing fails with EPrinter.
#include "platform/Forms.h"
#include "platform/PlatformBackends.h"
#include "platform/Printers.h"

void InstallPlatformBackends(char*) {}

void ShutdownPlatformBackends() {
  Application().DestroyForms();
  FreePrinter();
}
