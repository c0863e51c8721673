// The Qt print dialog, answered from the test under the offscreen platform.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Printers.h"
#include "platform/qt/QtBackends.h"
#include "platform/print/PdfPrintDevice.h"
#include "support/QtTestEnvironment.h"
#include "support/Raises.h"
#include "support/ScopedExceptionHandler.h"

namespace {

// Registering at static initialization makes gtest set up the Qt environment before any test in
// this file runs.
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new qt_test::QtEnvironment);

// A dialog that exists but is not yet visible does not count, so callers see null until it is
// actually on screen; qobject_cast also yields null for a widget of that name that is not a
// QDialog.
QDialog* ShownDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "PrintDialog" && widget->isVisible()) return qobject_cast<QDialog*>(widget);
  return nullptr;
}

// Runs answer on the dialog as soon as it is shown, from inside its modal loop.
void WhenShown(std::function<void(QDialog&)> answer) {
  // A zero-delay timer fires on the next pass of whatever event loop is running, which once
  // Execute is called is the dialog's modal loop; until the dialog is visible the callback re-arms
  // itself, polling once per pass, and the copied answer keeps the function alive after the caller
  // returns.
  QTimer::singleShot(0, [answer] {
    if (QDialog* dialog = ShownDialog()) return answer(*dialog);
    WhenShown(answer);
  });
}

// These look widgets up by object name, so renaming a widget in the dialog breaks every test that
// uses them.
QComboBox& Printers(QDialog& dialog) { return *dialog.findChild<QComboBox*>("printers"); }
QSpinBox& Copies(QDialog& dialog) { return *dialog.findChild<QSpinBox*>("copies"); }
QPushButton& Button(QDialog& dialog, QDialogButtonBox::StandardButton which) {
  return *dialog.findChild<QDialogButtonBox*>("buttons")->button(which);
}

class QtPrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A display is reported because the dialog refuses to show without one, as the last test
    // checks.
    InstallQtPrintDialog();
    SetHasDisplay(true);  // stand in for a user at a screen
  }
  void TearDown() override {
    // Undoes SetUp in reverse, so later tests start with no display, no dialog backend and a
    // freshly made printer object.
    SetHasDisplay(false);
    SetPrintDialogBackend(nullptr);
    FreePrinter();
  }

  // poWarning is passed so the dialog may show its warning label; the result is true for OK and
  // false for Cancel, as the tests below expect.
  static bool Execute() {
    TPrintDialog dialog;
    dialog.SetOptions(poWarning);
    return dialog.Execute();
  }
};

TEST_F(QtPrintDialogTest, OffersThePrinterListPreloadedWithTheCurrentChoice) {
  const auto& list = Printer().Printers();
  ASSERT_FALSE(list.empty());
  ASSERT_EQ(list.back(), "Print to PDF");
  Printer().SetPrinterIndex(static_cast<int>(list.size()) - 1);
  Printer().SetCopies(3);
  QStringList shown;
  // -2 cannot be a combo box index, not even -1 for no selection, so it shows whether the answer
  // ran at all.
  int current = -2, copies = 0;
  WhenShown([&](QDialog& dialog) {
    for (int i = 0; i < Printers(dialog).count(); ++i) shown << Printers(dialog).itemText(i);
    current = Printers(dialog).currentIndex();
    copies = Copies(dialog).value();
    dialog.reject();
  });
  // WhenShown must be armed before Execute, because Execute blocks in the modal loop until the
  // dialog closes.
  EXPECT_FALSE(Execute());
  ASSERT_EQ(shown.size(), static_cast<int>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(shown[static_cast<int>(i)].toStdString(), list[i]);
  EXPECT_EQ(current, static_cast<int>(list.size()) - 1);
  EXPECT_EQ(copies, 3);
}

TEST_F(QtPrintDialogTest, ConfirmMakesTheChoiceThePrinterObjects) {
  const int pdf = Printer().IndexOfPrinter("Print to PDF");
  Printer().SetCopies(1);
  WhenShown([&](QDialog& dialog) {
    // The printer index is used directly as the combo index; the first test checks that both lists
    // hold the same names in the same order.
    Printers(dialog).setCurrentIndex(pdf);
    Copies(dialog).setValue(4);
    Button(dialog, QDialogButtonBox::Ok).click();
  });
  EXPECT_TRUE(Execute());
  EXPECT_EQ(Printer().PrinterIndex(), pdf);
  EXPECT_EQ(Printer().Copies(), 4);
}

TEST_F(QtPrintDialogTest, CancelChangesNothing) {
  const int pdf = Printer().IndexOfPrinter("Print to PDF");
  Printer().SetPrinterIndex(pdf);
  Printer().SetCopies(2);
  WhenShown([&](QDialog& dialog) {
    Copies(dialog).setValue(8);
    Button(dialog, QDialogButtonBox::Cancel).click();
  });
  EXPECT_FALSE(Execute());
  EXPECT_EQ(Printer().PrinterIndex(), pdf);
  EXPECT_EQ(Printer().Copies(), 2);
}

// No print device at all while the object lives; the Qt device is back afterwards,
// however the test ends.
class NoPrintDevice {
 public:
  // The factory is cleared before the printer is freed, so the next printer made has no device to
  // list.
  NoPrintDevice() {
    SetPrintDeviceFactory(nullptr);
    FreePrinter();
  }
  ~NoPrintDevice() {
    SetPrintDeviceFactory([]() -> std::unique_ptr<PrintDevice> { return std::make_unique<PdfPrintDevice>(); });
  }
  NoPrintDevice(const NoPrintDevice&) = delete;
  NoPrintDevice& operator=(const NoPrintDevice&) = delete;
};

TEST_F(QtPrintDialogTest, WithNoPrinterAtAllTheUserCanStillCancel) {
  NoPrintDevice no_device;
  bool ok_enabled = true;
  QString warning;
  WhenShown([&](QDialog& dialog) {
    ok_enabled = Button(dialog, QDialogButtonBox::Ok).isEnabled();
    if (auto* label = dialog.findChild<QLabel*>("warning")) warning = label->text();
    Button(dialog, QDialogButtonBox::Cancel).click();
  });
  EXPECT_FALSE(Execute());
  EXPECT_FALSE(ok_enabled);
  EXPECT_EQ(warning.toStdString(), "No printers are installed.");
}

// A global lets the handler, a lambda without captures, count calls.
int g_handled = 0;

TEST_F(QtPrintDialogTest, FailureInsideTheDialogsEventHandlingIsHandledAndTheDialogGoesOn) {
  g_handled = 0;
  {
    ScopedExceptionHandler handler([] { ++g_handled; });
    WhenShown([&](QDialog& dialog) {
      // Both timers take the dialog as context, so Qt drops them if it goes first; the first
      // throws inside event handling, the second, 10 ms later, clicks OK to show the dialog kept
      // running after the exception.
      QTimer::singleShot(0, &dialog, [] { throw EPrinter("raised while handling a message"); });
      QTimer::singleShot(10, &dialog, [&dialog] { Button(dialog, QDialogButtonBox::Ok).click(); });
    });
    EXPECT_TRUE(Execute());
  }
  // Checked after the block so the earlier handler is back in place first.
  EXPECT_EQ(g_handled, 1);
}

TEST_F(QtPrintDialogTest, WithoutADisplayExecuteRaisesInsteadOfWaiting) {
  SetHasDisplay(false);
  EXPECT_TRUE(Raises<EPrinter>([] { Execute(); }, NoDisplayForPrintDialog()));
}

}  // namespace
