/*
 * Drives the scripted print dialog. Each Execute first appends to shown_ what the dialog opened
 * with. It then takes answers from where the previous call stopped, because next_ is never reset.
 * A Confirm step writes straight into the global printer object returned by Printer().
 */
#include "platform/testing/ScriptedPrintDialog.h"

#include <memory>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Printers.h"

namespace {

// The printer object's state as a dialog would preload it; -1 when it has no printer.
template <typename Read>
int Preloaded(Read read) {
  // Only EPrinter becomes -1; any other exception leaves Execute with nothing recorded.
  try {
    return read();
  } catch (const EPrinter&) {
    return -1;
  }
}

}  // namespace

bool ScriptedPrintDialog::Execute(TPrintDialog& dialog) {
  TPrinter& printer = Printer();
  shown_.push_back({dialog.Options(), dialog.Collate(), Preloaded([&] { return printer.PrinterIndex(); }),
                    Preloaded([&] { return printer.Copies(); })});
  while (next_ < answers_.size()) {
    const PrintDialogAnswer& answer = answers_[next_++];
    switch (answer.kind) {
      case PrintDialogAnswer::Kind::Raise:
        try {
          answer.raise();
        } catch (...) {
          ApplicationHandleException();
        }
        break;
      case PrintDialogAnswer::Kind::Confirm: {
        // Both values are read before either is set, so Confirm(2) on printer 0 with 3 copies sets
        // printer 2 and then sets copies back to 3.
        const int index = answer.printer.value_or(printer.PrinterIndex());
        const int copies = answer.copies.value_or(printer.Copies());
        printer.SetPrinterIndex(index);
        printer.SetCopies(copies);
        return true;
      }
      case PrintDialogAnswer::Kind::Cancel:
        return false;
    }
  }
  return false;
}

ScriptedPrintDialog& InstallScriptedPrintDialog(std::vector<PrintDialogAnswer> answers) {
  auto dialog = std::make_unique<ScriptedPrintDialog>(std::move(answers));
  ScriptedPrintDialog& reference = *dialog;
  SetPrintDialogBackend(std::move(dialog));
  return reference;
}
