// The setup mode's print dialog as the system's own: opened on the stored printer and
// copy count, its confirmed choice stored in the registry, nothing stored on Cancel.
// Needs a display (Xvfb under Wine) and a printer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "UserKeys.h"
#include "WindowProbe.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Printers.h"
#include "platform/Registry.h"
#include "platform/win32/gdi/GdiBackends.h"
#include "spooler/PrinterSettings.h"

namespace {

constexpr const char* kDialogCaption = "Print";
constexpr const char* kSettingsKey = "Software\\Quillon\\Kestrin";

bool SettingsKeyExists() { return TRegistry().OpenKeyReadOnly(std::string("\\") + kSettingsKey); }

void RemoveSettingsKey() { ASSERT_TRUE(DeleteUserKey(kSettingsKey)); }

class Win32PrintDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display to show the dialog on (run under Xvfb)";
    ReplacePrinterDevice(MakeGdiPrintDevice());
    if (Printer().Printers().empty()) GTEST_SKIP() << "the system lists no printer (is a CUPS scheduler running?)";
    try {
      default_printer_ = Printer().Printers().at(static_cast<std::size_t>(Printer().PrinterIndex()));
    } catch (const EPrinter&) {
      GTEST_SKIP() << "the system has no default printer";
    }
    InstallWin32PrintDialog();
    RemoveSettingsKey();
  }
  void TearDown() override {
    RemoveSettingsKey();
    SetPrintDialogBackend(nullptr);
    FreePrinter();
  }

  std::string default_printer_;
};

// The dialog offers the printer and the copies only: no printing to a file, no page
// range, no selection.
TEST_F(Win32PrintDialogTest, ConfirmingStoresThePrinterAndTheCopiesTyped) {
  {
    const window_probe::DialogAnswer answer(kDialogCaption, true, 3);
    RunPrinterSetup();
    ASSERT_TRUE(answer.Answered()) << "no dialog \"" << kDialogCaption << "\" appeared";
    EXPECT_FALSE(answer.OfferedPrintToFile());
    EXPECT_FALSE(answer.OfferedPageRange());
    EXPECT_FALSE(answer.OfferedSelection());
  }
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(std::string("\\") + kSettingsKey));
  EXPECT_EQ(registry.ReadString("Printer"), default_printer_);
  EXPECT_EQ(registry.ReadInteger("Copies"), 3);
}

// The dialog opens on the stored choice, and cancelling it leaves the registry as it
// was: no key is made where there was none, stored values stay.
TEST_F(Win32PrintDialogTest, OpensOnTheStoredCopiesAndCancelStoresNothing) {
  {
    const window_probe::DialogAnswer answer(kDialogCaption, false);
    RunPrinterSetup();
    ASSERT_TRUE(answer.Answered());
  }
  EXPECT_FALSE(SettingsKeyExists());

  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(std::string("\\") + kSettingsKey, true));
    registry.WriteString("Printer", default_printer_);
    registry.WriteInteger("Copies", 4);
  }
  {
    const window_probe::DialogAnswer answer(kDialogCaption, false, 7);
    RunPrinterSetup();
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(answer.CopiesShown(), 4);
  }
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(std::string("\\") + kSettingsKey));
  EXPECT_EQ(registry.ReadInteger("Copies"), 4);
}

}  // namespace
