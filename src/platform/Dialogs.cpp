/*
 * Routes every TPrintDialog::Execute to one process-wide backend. With none installed it raises
 * EPrinter, whose message names the user-settings location as it stands when raised.
 */
#include "platform/Dialogs.h"

#include <utility>

#include "platform/Exceptions.h"
#include "platform/Registry.h"

std::string NoDisplayForPrintDialog() {
  return "No display available for the print dialog; set the printer and copies in " + CurrentUserHiveLocation();
}

namespace {

std::unique_ptr<PrintDialogBackend> g_backend;

}  // namespace

void SetPrintDialogBackend(std::unique_ptr<PrintDialogBackend> backend) { g_backend = std::move(backend); }

bool TPrintDialog::Execute() {
  if (!g_backend) throw EPrinter(NoDisplayForPrintDialog());
  return g_backend->Execute(*this);
}
