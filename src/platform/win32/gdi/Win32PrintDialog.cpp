// The print dialog of the setup mode on Windows: the system's own (SystemPrintDialog.h),
// opened on the printer object's current printer and copy count.
#include <memory>

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Printers.h"
#include "platform/win32/gdi/GdiBackends.h"
#include "platform/win32/gdi/SystemPrintDialog.h"

namespace {

// The printer the dialog opens on; empty when the printer object cannot name one (no
// printer, no default), and the dialog then opens on the system's default or warns.
std::string CurrentPrinter(TPrinter& printer) {
  std::string name;
  try {
    name = printer.Printers().at(static_cast<std::size_t>(printer.PrinterIndex()));
    printer.Copies();  // selects the printer on the device, with its device settings
  } catch (const EPrinter&) {
    // No printer to name, or one without device settings: the dialog starts from the
    // printer's own defaults.
  }
  return name;
}

class Win32PrintDialogBackend final : public PrintDialogBackend {
 public:
  bool Execute(TPrintDialog& dialog) override {
    TPrinter& printer = Printer();
    const std::optional<PrintDialogChoice> choice =
        ShowSystemPrintDialog(dialog, printer.Device(), CurrentPrinter(printer));
    if (!choice) return false;
    // A printer the list does not show (installed while the dialog was open) leaves the
    // system's default selected.
    printer.SetPrinterIndex(printer.IndexOfPrinter(choice->printer));
    printer.SetCopies(choice->copies);
    return true;
  }
};

}  // namespace

void InstallWin32PrintDialog() { SetPrintDialogBackend(std::make_unique<Win32PrintDialogBackend>()); }
