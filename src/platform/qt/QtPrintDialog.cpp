// The print dialog of the setup mode, in Qt.
//
// Qt's own QPrintDialog lists Qt's printers (the CUPS queues and its own "Print to
// File (PDF)" entry with a file name field), not the printer object's list, and on
// CUPS it shows its page-range box whatever it is told. So the dialog is a small one
// of our own that offers exactly the printer object's list, "Print to PDF" included,
// and the copy count, and nothing the setup mode leaves out (print to file, page range,
// selection, help).
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Printers.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtBackends.h"

namespace {

constexpr int kMaxCopies = 9999;

// The printer object's current choice, as the dialog opens on it. A printer object
// that cannot name a printer (none installed, no default) leaves the choice open.
struct Choice {
  int printer = -1;
  int copies = 1;
};

Choice CurrentChoice(TPrinter& printer) {
  Choice choice;
  try {
    choice.printer = printer.PrinterIndex();
    choice.copies = printer.Copies();
  } catch (const EPrinter&) {
  }
  return choice;
}

// Printer combo box, copy count and OK / Cancel. OK needs a chosen printer; Cancel is
// always there, also with no printer at all.
class PrinterChoiceDialog final : public QDialog {
 public:
  PrinterChoiceDialog(const TPrintDialog& options, TPrinter& printer) {
    setObjectName("PrintDialog");
    setWindowTitle(tr("Print"));
    setModal(true);
    const Choice choice = CurrentChoice(printer);

    printers_ = new QComboBox(this);
    printers_->setObjectName("printers");
    for (const std::string& name : printer.Printers()) printers_->addItem(AnsiToQString(name));
    printers_->setCurrentIndex(choice.printer < printers_->count() ? choice.printer : -1);

    copies_ = new QSpinBox(this);
    copies_->setObjectName("copies");
    copies_->setRange(1, kMaxCopies);
    copies_->setValue(std::clamp(choice.copies, 1, kMaxCopies));

    auto* form = new QFormLayout;
    form->addRow(tr("&Printer:"), printers_);
    form->addRow(tr("&Copies:"), copies_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);

    if (options.HasOption(poWarning) && printers_->currentIndex() < 0) {
      auto* warning = new QLabel(printers_->count() == 0 ? tr("No printers are installed.")
                                                         : tr("There is no default printer currently selected."),
                                 this);
      warning->setObjectName("warning");
      layout->addWidget(warning);
    }

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->setObjectName("buttons");
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(printers_, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
    UpdateOk();
  }

  int ChosenPrinter() const { return printers_->currentIndex(); }
  int ChosenCopies() const { return copies_->value(); }

 private:
  void UpdateOk() { buttons_->button(QDialogButtonBox::Ok)->setEnabled(printers_->currentIndex() >= 0); }

  QComboBox* printers_;
  QSpinBox* copies_;
  QDialogButtonBox* buttons_;
};

class QtPrintDialogBackend final : public PrintDialogBackend {
 public:
  bool Execute(TPrintDialog& dialog) override {
    RequireQtApplication();
    // Offscreen, nobody could answer: the modal loop would never end.
    if (!HasDisplay()) throw EPrinter(NoDisplayForPrintDialog());
    TPrinter& printer = Printer();
    PrinterChoiceDialog window(dialog, printer);
    if (window.exec() != QDialog::Accepted || window.ChosenPrinter() < 0) return false;
    printer.SetPrinterIndex(window.ChosenPrinter());
    printer.SetCopies(window.ChosenCopies());
    return true;
  }
};

}  // namespace

std::unique_ptr<PrintDialogBackend> MakeQtPrintDialog() { return std::make_unique<QtPrintDialogBackend>(); }

void InstallQtPrintDialog() { SetPrintDialogBackend(MakeQtPrintDialog()); }
