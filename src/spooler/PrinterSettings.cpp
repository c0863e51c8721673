#include "spooler/PrinterSettings.h"

#include <string>

#include "platform/Dialogs.h"
#include "platform/Printers.h"
#include "platform/Registry.h"

namespace {

// The leading backslash makes the path start at the root key, whatever key was open.
constexpr const char* kSettingsKey = "\\Software\\Quillon\\Kestrin";
constexpr const char* kPrinterValue = "Printer";
constexpr const char* kCopiesValue = "Copies";

// The printer object's current printer as its list names it; empty when it cannot
// name one.
std::string CurrentPrinterName(TPrinter& printer) {
  const int index = printer.PrinterIndex();
  const auto& list = printer.Printers();
  if (index == -1 || list.empty()) return {};
  return list[static_cast<std::size_t>(index)];
}

}  // namespace

StoredPrinterSettings ReadPrinterSettings() {
  TRegistry registry;  // closes its key on every path
  registry.SetRootKey(HKEY_CURRENT_USER);
  StoredPrinterSettings settings;
  if (!registry.OpenKeyReadOnly(kSettingsKey)) return settings;
  settings.printer = registry.ReadString(kPrinterValue);
  settings.copies = registry.ReadInteger(kCopiesValue);
  settings.stored = true;
  return settings;
}

void ApplyPrinterSettings(const StoredPrinterSettings& settings) {
  if (!settings.stored) return;
  TPrinter& printer = Printer();
  const int index = printer.IndexOfPrinter(settings.printer);
  // The default stands in only for a printer that the printing system no longer has,
  // which only the system's own list can tell.
  if (index == -1 && !settings.printer.empty()) printer.CheckPrintersListed();
  printer.SetPrinterIndex(index);
  printer.SetCopies(settings.copies);
}

void StartPrinter(const StoredPrinterSettings& settings) {
  TPrinter& printer = Printer();
  ApplyPrinterSettings(settings);
  // The jobs print on the default printer: it must be the system's, not a stand-in.
  if (!settings.stored || settings.printer.empty()) printer.CheckDefaultPrinterKnown();
}

void LoadPrinterSettings() { ApplyPrinterSettings(ReadPrinterSettings()); }

void SavePrinterSettings() {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  if (!registry.OpenKey(kSettingsKey, true)) return;
  TPrinter& printer = Printer();
  const std::string name = CurrentPrinterName(printer);
  const int copies = printer.Copies();
  registry.WriteString(kPrinterValue, name);
  registry.WriteInteger(kCopiesValue, copies);
}

void RunPrinterSetup() {
  TPrintDialog dialog(nullptr);
  LoadPrinterSettings();
  dialog.SetOptions(poWarning);
  dialog.SetCollate(false);
  if (dialog.Execute()) SavePrinterSettings();
}
