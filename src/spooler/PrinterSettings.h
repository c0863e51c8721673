// The stored printer choice: HKEY_CURRENT_USER\Software\Quillon\Kestrin with the values
// "Printer" (REG_SZ, the printer-list entry) and "Copies" (REG_DWORD).
#pragma once

#include <string>

// The stored choice as read, before the printer object has seen it.
struct StoredPrinterSettings {
  bool stored = false;  // false: the key could not be opened, there is nothing to apply
  std::string printer;
  int copies = 0;
};

// Reads and checks both values without touching the printer object; a bad value
// raises ERegistryException. A key that cannot be opened gives `stored` false.
StoredPrinterSettings ReadPrinterSettings();

// Selects the stored printer (the first list entry equal to the name without regard
// to letter case, else the system's default) and the stored copy count on Printer().
// Nothing stored changes nothing. A stored name missing from a list that lacks the
// printing system's own printers (it did not answer) raises EPrinterUnavailable
// instead of selecting the default: that printer may well exist.
void ApplyPrinterSettings(const StoredPrinterSettings& settings);

// Starts the printer object, and with it the printing system, then applies the
// settings: what a queue run does once it has a job to print. Where no printer is
// stored, raises EPrinterUnavailable when the system's default printer could not be
// asked for: the jobs would go to a stand-in.
void StartPrinter(const StoredPrinterSettings& settings);

// Reads, then applies: both values are read before the printer object is touched, so
// a bad value leaves it as it was.
void LoadPrinterSettings();

// Stores Printer()'s current printer name and copy count, "Printer" first. A key that
// can be neither opened nor created stores nothing and reports nothing.
void SavePrinterSettings();

// The setup mode: the print dialog, preloaded from the stored settings; a confirmed
// choice is stored, a cancelled one leaves the store as it was.
void RunPrinterSetup();
