// The system's print dialog (PrintDlgA), for the print dialog backend. Kept apart from
// the printer object's header, whose device-context names are the system's own.
#pragma once

#include <optional>
#include <string>

#include "platform/Dialogs.h"

class PrintDevice;

struct PrintDialogChoice {
  std::string printer;  // the printer's name as the dialog returns it
  int copies = 1;
};

// Shows the dialog modally, opened on `current_printer` (empty: the system's default)
// with the device settings of `device` when it is the GDI device and has that printer
// selected, so the copy count starts from them. Returns the confirmed choice, or
// nothing when the user cancels or closes the dialog, or when the dialog itself
// reported that there is no printer to choose (after its own warning). Raises EPrinter
// when the dialog cannot be shown at all.
std::optional<PrintDialogChoice> ShowSystemPrintDialog(const TPrintDialog& dialog, PrintDevice& device,
                                                       const std::string& current_printer);
