// The Windows backends for printing, the print dialog and the progress window, for the
// code that installs them (the platform's start-up, and tests that use the real ones).
// No Windows header comes with this one, so it goes beside the portable headers.
#pragma once

#include <memory>

#include "platform/PrintDevice.h"

// A device over the system's printers and GDI (GdiPrintDevice.h).
std::unique_ptr<PrintDevice> MakeGdiPrintDevice();

// Makes TPrintDialog show the system's print dialog (PrintDlgA).
void InstallWin32PrintDialog();

// Makes every later form a real window (the line printer's progress window).
void InstallWin32FormWindows();
