// The stored printer choice: HKEY_CURRENT_USER\Software\Quillon\Kestrin with the values
// "Printer" (REG_SZ, the printer-list entry) and "Copies" (REG_DWORD).
#pragma once

// Applies the stored printer and copy count to Printer(). A key that cannot be opened
// changes nothing. Both values are read before the printer object is touched, so a
// bad value (ERegistryException) leaves it as it was.
void LoadPrinterSettings();

// Stores Printer()'s current printer name and copy count, "Printer" first. A key that
// can be neither opened nor created stores nothing and reports nothing.
void SavePrinterSettings();

// The setup mode: the print dialog, preloaded from the stored settings; a confirmed
// choice is stored, a cancelled one leaves the store as it was.
void RunPrinterSetup();
