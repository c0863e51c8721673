/*
 * Makes the printer device for CUPS queues and "Print to PDF", and readies the module by setting
 * up fonts before installing that device's factory.
 */
#include "platform/print/PrintBackends.h"

#include "platform/system/ModulePath.h"
#include "platform/PathUtils.h"
#include "platform/Printers.h"
#include "platform/print/BundledFonts.h"
#include "platform/print/FontLanguage.h"
#include "platform/print/PdfPrintDevice.h"

std::unique_ptr<PrintDevice> MakePdfPrintDevice() { return std::make_unique<PdfPrintDevice>(); }

void InstallPrintBackends() {
  ChooseFontLanguage();
  // The folder part of the running program's path is where the bundled fonts are looked for.
  UseBundledFonts(ExtractFilePath(ExecutablePath()));
  SetPrintDeviceFactory(MakePdfPrintDevice);
}
