#include "platform/Dialogs.h"

#include <utility>

#include "platform/Exceptions.h"

const char* const kNoDisplayForPrintDialog =
    "No display available for the print dialog; set the printer and copies in "
    "~/.config/quillon/user.reg";

namespace {

std::unique_ptr<PrintDialogBackend> g_backend;

}  // namespace

void SetPrintDialogBackend(std::unique_ptr<PrintDialogBackend> backend) { g_backend = std::move(backend); }

bool TPrintDialog::Execute() {
  if (!g_backend) throw EPrinter(kNoDisplayForPrintDialog);
  return g_backend->Execute(*this);
}
