// The print dialog of the class library.
//
// TPrintDialog shows itself through a backend: main installs the system's
// (PlatformBackends.h), tests replace it with one that answers without a person
// (SetPrintDialogBackend). With no backend installed, Execute raises EPrinter, as
// there is nothing to show the dialog on.
#pragma once

#include <memory>
#include <string>

#include "platform/Classes.h"

// Members of TPrintDialog's Options set.
enum TPrintDialogOption : unsigned {
  poPrintToFile = 1,
  poPageNums = 2,
  poSelection = 4,
  poWarning = 8,
  poHelp = 16,
  poDisablePrintToFile = 32,
};
using TPrintDialogOptions = unsigned;

class TPrintDialog;

// Shows the dialog modally. Confirming makes the chosen printer and copy count those
// of Printer() (SetPrinterIndex, SetCopies) and returns true; cancelling or closing
// returns false and changes nothing. Tests replace this.
class PrintDialogBackend {
 public:
  virtual ~PrintDialogBackend() = default;
  virtual bool Execute(TPrintDialog& dialog) = 0;
};

// Installs the backend that every TPrintDialog uses; null restores the default, which
// raises EPrinter from Execute.
void SetPrintDialogBackend(std::unique_ptr<PrintDialogBackend> backend);

// The message of the EPrinter raised when no dialog can be shown; it names where the
// current user's settings are kept (CurrentUserHiveLocation) at that moment.
std::string NoDisplayForPrintDialog();

class TPrintDialog : public TComponent {
 public:
  explicit TPrintDialog(TComponent* owner = nullptr) : TComponent(owner) {}

  TPrintDialogOptions Options() const { return options_; }
  void SetOptions(TPrintDialogOptions options) { options_ = options; }
  bool HasOption(TPrintDialogOption option) const { return (options_ & option) != 0; }

  bool Collate() const { return collate_; }
  void SetCollate(bool collate) { collate_ = collate; }

  // Modal; true when the user confirms.
  bool Execute();

 private:
  TPrintDialogOptions options_ = 0;
  bool collate_ = false;
};
