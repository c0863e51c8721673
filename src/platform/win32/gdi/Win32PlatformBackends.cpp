// The real backends on Windows: printing through GDI, the system's print dialog and
// real windows for forms (the line printer's progress window).
#include "platform/Forms.h"
#include "platform/PlatformBackends.h"
#include "platform/Printers.h"
#include "platform/win32/gdi/GdiBackends.h"

void InstallPlatformBackends(char*) {
  SetPrintDeviceFactory(MakeGdiPrintDevice);
  InstallWin32PrintDialog();
  InstallWin32FormWindows();
}

void ShutdownPlatformBackends() {
  // Windows that nobody freed (a document never ended leaves its progress window)
  // belong to the application object and go before the printer.
  Application().DestroyForms();
  FreePrinter();
  SetPrintDeviceFactory(nullptr);
}
