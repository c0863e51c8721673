// The printing backends on Linux (the printing module, BackendModule.h), which the
// program loads on first need and tests link directly.
#pragma once

#include <memory>

#include "platform/PrintDevice.h"

// The real printer device: CUPS queues and "Print to PDF" (PdfPrintDevice.h).
std::unique_ptr<PrintDevice> MakePdfPrintDevice();

// Prepares the fonts (fontconfig's language, the fonts beside the running program as
// the system reports it, never as its arguments name it) and installs
// MakePdfPrintDevice as the printer object's device.
void InstallPrintBackends();
