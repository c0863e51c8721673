#include "spooler/PrinterSettings.h"

void LoadPrinterSettings() {}
void SavePrinterSettings() {}
void RunPrinterSetup() {}
