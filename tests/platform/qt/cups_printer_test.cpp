// The CUPS queues in the printer list, and a list that never waits for a scheduler
// that is missing or does not answer.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QPageSize>
#include <QPrinterInfo>

#include "platform/Exceptions.h"
#include "platform/Printers.h"
#include "platform/qt/CupsQueues.h"
#include "platform/qt/QtPrintDevice.h"
#include "support/QtTestEnvironment.h"

namespace {

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new qt_test::QtEnvironment);

// Points libcups at another server for the lifetime of the object.
class CupsServerOverride {
 public:
  explicit CupsServerOverride(const std::string& server) { cupsSetServer(server.c_str()); }
  ~CupsServerOverride() { cupsSetServer(nullptr); }
};

// A socket that accepts connections and never answers: a hung scheduler.
class SilentServer {
 public:
  SilentServer() : path_(qt_test::Home() / "silent.sock") {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 8);
  }
  ~SilentServer() {
    close(fd_);
    std::filesystem::remove(path_);
  }
  std::string Path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

std::vector<std::string> ListOfFreshDevice() {
  QtPrintDevice device;
  EXPECT_EQ(device.DefaultPrinter(), static_cast<int>(device.PrinterNames().size()) - 1);
  return device.PrinterNames();
}

TEST(CupsPrinterList, OnlyPrintToPdfWithoutAScheduler) {
  CupsServerOverride missing((qt_test::Home() / "no-such.sock").string());
  EXPECT_EQ(ListOfFreshDevice(), std::vector<std::string>{"Print to PDF"});
}

// The list gives up on a scheduler that accepts and stays silent (a ctest timeout
// would catch a hang).
TEST(CupsPrinterList, OnlyPrintToPdfWhenTheSchedulerDoesNotAnswer) {
  SilentServer silent;
  CupsServerOverride hung(silent.Path());
  EXPECT_EQ(ListOfFreshDevice(), std::vector<std::string>{"Print to PDF"});
}

class CupsQueue : public testing::Test {
 protected:
  void SetUp() override {
    if (!CupsAnswers() || QPrinterInfo::availablePrinterNames().isEmpty())
      GTEST_SKIP() << "no CUPS scheduler with a queue here";
    ReplacePrinterDevice(std::make_unique<QtPrintDevice>());
  }
  void TearDown() override { FreePrinter(); }
};

TEST_F(CupsQueue, QueuesComeFirstInCupsOrderAndCupsDefaultIsTheDefault) {
  std::vector<std::string> expected;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) expected.push_back(name.toStdString());
  expected.push_back("Print to PDF");
  EXPECT_EQ(Printer().Printers(), expected);
  const QString cups_default = QPrinterInfo::defaultPrinterName();
  const int default_index =
      cups_default.isEmpty() ? static_cast<int>(expected.size()) - 1 : Printer().IndexOfPrinter(cups_default.toStdString());
  EXPECT_EQ(Printer().PrinterIndex(), default_index);
}

// Each queue prints at its own default resolution on its own default paper, with its
// printable area inside the paper.
TEST_F(CupsQueue, CapsFollowTheQueueDefaults) {
  const auto& names = Printer().Printers();
  for (int index = 0; index + 1 < static_cast<int>(names.size()); ++index) {
    SCOPED_TRACE(names[index]);
    Printer().SetPrinterIndex(index);
    Printer().SetOrientation(poPortrait);
    HDC dc = Printer().Handle();
    const int reported = CupsDefaultResolution(names[index]);
    const int dpi = reported > 0 ? reported : 600;
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), dpi);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), dpi);
    const QSize paper = QPrinterInfo::printerInfo(QString::fromStdString(names[index])).defaultPageSize().sizePixels(dpi);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), paper.width());
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), paper.height());
    EXPECT_GE(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    EXPECT_LE(GetDeviceCaps(dc, PHYSICALOFFSETX) + Printer().PageWidth(), paper.width());
    EXPECT_LE(GetDeviceCaps(dc, PHYSICALOFFSETY) + Printer().PageHeight(), paper.height());

    Printer().SetOrientation(poLandscape);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), paper.height());
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), paper.width());
  }
}

TEST_F(CupsQueue, CopiesAreASixteenBitCount) {
  Printer().SetPrinterIndex(0);
  EXPECT_EQ(Printer().Copies(), 1);
  Printer().SetCopies(65538);
  EXPECT_EQ(Printer().Copies(), 2);
}

}  // namespace
