// The CUPS queues in the printer list, a list that never waits for a scheduler that
// is missing or does not answer, and which failures of CUPS mean that it took no job.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include <QPageSize>
#include <QPrinterInfo>

#include "platform/Exceptions.h"
#include "platform/Printers.h"
#include "platform/print/CupsQueues.h"
#include "platform/print/PdfPrintDevice.h"
#include "support/CupsScheduler.h"
#include "support/DeadServers.h"
#include "support/Files.h"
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

// What a raising call raised: "Class: message", or empty.
template <class Call>
std::string Raised(Call call) {
  try {
    call();
  } catch (const Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "";
}

std::vector<std::string> ListOfFreshDevice() {
  PdfPrintDevice device;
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

// Without an answer the list holds "Print to PDF" alone, but says that it lacks the
// scheduler's queues; the default stands in only where no scheduler is set up here.
TEST(CupsPrinterList, SaysWhenItLacksTheQueuesOfASchedulerThatShouldAnswer) {
  const SilentServer silent;
  const DeadSocket dead(qt_test::Home() / "dead.sock");
  const LoopbackPort hung(true), refused(false);
  const struct {
    const char* what;
    std::string server;
    const char* problem;  // in the message
    bool default_known;
  } rows[] = {
      {"no socket: no scheduler set up", (qt_test::Home() / "no-such.sock").string(), "No print server is set up at",
       true},
      {"socket of a dead scheduler", dead.Path(), "cannot be reached", false},
      {"socket of a hung scheduler", silent.Path(), "does not answer", false},
      {"loopback port refused", refused.Server(), "cannot be reached", false},
      {"loopback port hung", hung.Server(), "does not answer", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CupsServerOverride server(row.server);
    PdfPrintDevice device;
    EXPECT_EQ(device.PrinterNames(), std::vector<std::string>{"Print to PDF"});
    EXPECT_EQ(device.DefaultPrinter(), 0);
    const std::string unlisted = Raised([&] { device.CheckPrintersListed(); });
    EXPECT_EQ(unlisted.rfind("EPrinterUnavailable: ", 0), 0u) << unlisted;
    EXPECT_NE(unlisted.find(row.problem), std::string::npos) << unlisted;
    EXPECT_NE(unlisted.find(row.server), std::string::npos) << unlisted;
    EXPECT_EQ(Raised([&] { device.CheckDefaultPrinterKnown(); }).empty(), row.default_known);
  }
}

class CupsQueue : public testing::Test {
 protected:
  void SetUp() override {
    if (!CupsAnswers() || QPrinterInfo::availablePrinterNames().isEmpty())
      GTEST_SKIP() << "no CUPS scheduler with a queue here";
    ReplacePrinterDevice(std::make_unique<PdfPrintDevice>());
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

// An instance of a queue (lpoptions' "queue/instance") is listed as Qt lists it.
TEST_F(CupsQueue, InstancesAreListedAsQtListsThem) {
  const std::string queue = QPrinterInfo::availablePrinterNames().front().toStdString();
  const std::filesystem::path options = qt_test::Home() / ".cups" / "lpoptions";
  std::filesystem::create_directories(options.parent_path());
  WriteFile(options, "Dest " + queue + "/draft copies=2\n");
  std::vector<std::string> expected;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) expected.push_back(name.toStdString());
  const CupsQueueList listed = ListCupsQueues();
  std::filesystem::remove(options);
  EXPECT_NE(std::find(expected.begin(), expected.end(), queue + "/draft"), expected.end()) << "Qt lists the instance";
  EXPECT_EQ(listed.names, expected);
  EXPECT_EQ(listed.default_name, QPrinterInfo::defaultPrinterName().toStdString());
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

// The line between a job that CUPS took and one it did not, drawn on the tests' own
// scheduler: after the queue was chosen, it stops accepting jobs, is deleted, or wants
// a password that nobody gives (the job is refused at once, with no prompt): the
// document fails to begin with EPrinterUnavailable naming the queue. A stopped queue
// still takes the job, to print it once started.
TEST_F(CupsQueue, AQueueThatTakesNoJobFailsTheDocumentAsUnavailable) {
  if (!cups_test::SchedulerAnswers()) GTEST_SKIP() << cups_test::kNoScheduler;
  const struct {
    const char* what;
    const char* change;  // an admin command, completed by the queue's name
    bool taken;
  } rows[] = {
      {"rejecting jobs", "cupsreject ", false},
      {"deleted", "lpadmin -x ", false},
      {"wanting a password", "lpadmin -o printer-op-policy=password -p ", false},
      {"stopped", "cupsdisable ", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    cups_test::TemporaryQueue queue;
    ASSERT_TRUE(queue.Created());
    ReplacePrinterDevice(std::make_unique<PdfPrintDevice>());
    Printer().SetPrinterIndex(Printer().IndexOfPrinter(queue.Name()));
    Printer().SetOrientation(poPortrait);
    const int before = cups_test::LatestJobId();
    ASSERT_TRUE(cups_test::Admin(row.change + queue.Name()));
    const std::string raised = Raised([] {
      Printer().BeginDoc();
      Printer().EndDoc();
    });
    const std::vector<int> jobs = cups_test::JobsAfter(before);
    if (row.taken) {
      EXPECT_EQ(raised, "");
      EXPECT_EQ(jobs.size(), 1u);
      for (int id : jobs) cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.Name().c_str(), id, 1);
      continue;
    }
    EXPECT_EQ(raised.rfind("EPrinterUnavailable: Cannot start a print job on " + queue.Name() + ": ", 0), 0u) << raised;
    EXPECT_TRUE(jobs.empty()) << "CUPS holds a job";
  }
}

}  // namespace
