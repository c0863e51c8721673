/*
 * Tests the global printer object against a recording device that stands in for the platform's
 * printing. Each test first installs a recording device, optionally configured with printer names
 * and a default index, then drives Printer() through printer selection, the begin, new page and
 * end of a document, copies and orientation. The recording device keeps each finished document's
 * title and pages so they can be checked afterwards. Failures are checked by exception type and
 * exact message through ExpectPrinterError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Printers.h"
#include "platform/testing/RecordingDevice.h"
#include "support/Raises.h"

namespace {

// Passes only when the action raises EPrinter carrying exactly this message.
void ExpectPrinterError(const std::function<void()>& action, const std::string& message) {
  EXPECT_TRUE(Raises<EPrinter>(action, message));
}

TEST(PrinterIndex, ReadingResolvesTheDefaultPrinter) {
  RecordingDeviceConfig config;
  config.printers = {"a", "b", "c"};
  config.default_printer = 2;
  InstallRecordingDevice(config);
  // The configured default, index 2 ("c"), is what is read before any index is set.
  EXPECT_EQ(Printer().PrinterIndex(), 2);
  Printer().SetPrinterIndex(1);
  EXPECT_EQ(Printer().PrinterIndex(), 1);
  // The lookup ignores case: "B" finds "b" at index 1, and an unknown name gives -1 rather than
  // raising.
  EXPECT_EQ(Printer().IndexOfPrinter("B"), 1);
  EXPECT_EQ(Printer().IndexOfPrinter("x"), -1);
}

TEST(PrinterIndex, NoDefaultPrinterIsReported) {
  RecordingDeviceConfig config;
  config.default_printer = -1;
  InstallRecordingDevice(config);
  // With no default printer, reading the index and starting a document both raise the same error.
  ExpectPrinterError([] { Printer().PrinterIndex(); }, "There is no default printer currently selected");
  ExpectPrinterError([] { Printer().BeginDoc(); }, "There is no default printer currently selected");
}

TEST(PrinterState, DocumentOperationsCheckThePrintingState) {
  RecordingDevice& device = InstallRecordingDevice();
  // Before BeginDoc, neither NewPage nor EndDoc is allowed.
  ExpectPrinterError([] { Printer().NewPage(); }, "Printer is not currently printing");
  ExpectPrinterError([] { Printer().EndDoc(); }, "Printer is not currently printing");
  Printer().SetTitle("Varnholt");
  Printer().BeginDoc();
  EXPECT_TRUE(Printer().Printing());
  EXPECT_EQ(Printer().PageNumber(), 1);
  // While a document is open, a second BeginDoc and an orientation change are both refused.
  ExpectPrinterError([] { Printer().BeginDoc(); }, "Printing in progress");
  ExpectPrinterError([] { Printer().SetOrientation(poLandscape); }, "Printing in progress");
  Printer().NewPage();
  EXPECT_EQ(Printer().PageNumber(), 2);
  Printer().EndDoc();
  EXPECT_FALSE(Printer().Printing());
  // EndDoc resets the page number to 0.
  EXPECT_EQ(Printer().PageNumber(), 0);
  ASSERT_EQ(device.Documents().size(), 1u);
  EXPECT_EQ(device.Documents()[0].title, "Varnholt");
  // BeginDoc's first page plus one NewPage gives two recorded pages.
  EXPECT_EQ(device.Documents()[0].pages.size(), 2u);
}

// What is kept for a page is keyed on its serial: no two pages share one, neither in
// the next document nor under a printer object made anew (which may sit at the same
// address and starts its page numbers again).
TEST(PrinterState, EveryPageBegunHasItsOwnSerial) {
  // Two printer objects × two documents × two pages give eight serials.
  std::vector<std::uint64_t> serials;
  for (int printer = 0; printer < 2; ++printer) {
    InstallRecordingDevice();
    for (int document = 0; document < 2; ++document) {
      Printer().BeginDoc();
      serials.push_back(Printer().PageSerial());
      Printer().NewPage();
      serials.push_back(Printer().PageSerial());
      Printer().EndDoc();
    }
  }
  std::sort(serials.begin(), serials.end());
  // After sorting, any duplicate would sit next to its twin, so finding no adjacent pair means all
  // eight are distinct.
  EXPECT_EQ(std::adjacent_find(serials.begin(), serials.end()), serials.end());
  // The smallest serial is not 0, so 0 is never handed out.
  EXPECT_NE(serials.front(), 0u);
}

TEST(PrinterCopies, KeepsSixteenBitsAndReportsUnsupportedPrinters) {
  RecordingDevice& device = InstallRecordingDevice();
  // 65538 is 0x10002, and keeping its low 16 bits leaves 2.
  Printer().SetCopies(65538);
  EXPECT_EQ(Printer().Copies(), 2);
  // Turning device settings off after the device is installed makes reading copies raise.
  device.Config().has_device_settings = false;
  ExpectPrinterError([] { Printer().Copies(); }, "Operation not supported on selected printer");
}

TEST(PrinterOrientation, LandscapeSwapsTheCaps) {
  InstallRecordingDevice();
  const int w = Printer().PageWidth(), h = Printer().PageHeight();
  Printer().SetOrientation(poLandscape);
  EXPECT_EQ(Printer().PageWidth(), h);
  EXPECT_EQ(Printer().PageHeight(), w);
}

TEST(PrinterWithoutDevice, HasAnEmptyListAndNoDefault) {
  // With no printer object and no device factory, the list comes back empty and page size has no
  // default to read.
  FreePrinter();
  SetPrintDeviceFactory(nullptr);
  EXPECT_TRUE(Printer().Printers().empty());
  ExpectPrinterError([] { Printer().PageWidth(); }, "There is no default printer currently selected");
}

}  // namespace
