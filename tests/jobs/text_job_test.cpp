#include "jobs/TextJob.h"
#include "support/Raises.h"
#include "support/SystemTexts.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FailingTextSource.h"
#include "JobDocuments.h"
#include "lineprint/LinePrint.h"
#include "platform/CodePages.h"
#include "platform/Exceptions.h"
#include "platform/Printers.h"
#include "platform/testing/RecordingDevice.h"
#include "support/OpenFileHolder.h"
#include "support/ScratchFolder.h"

namespace {

using Op = RecordingDevice::Op;
// Per page, the text of each line slot from the top of the text area ("" where no
// text was drawn).
using PageLines = std::vector<std::vector<std::string>>;

// Letter at 300 dpi, 25 units a character, 48 a line. The strips differ between the
// sides, so margins taken from a landscape page would show: portrait right strip 75,
// bottom 225; in landscape the right strip is 225.
RecordingDeviceConfig Letter() {
  RecordingDeviceConfig config;
  config.page_height = 3000;
  return config;
}

class TextJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCodePages({437, 1252});
    device_ = &InstallRecordingDevice(Letter());
  }
  void TearDown() override { FreePrinter(); }

  void Print(const std::string& bytes) { PrintTextJob(folder_.Write("job.txt", bytes)); }

  const RecordingDevice::Document& OnlyDocument() { return ::OnlyDocument(*device_); }

  PageLines Pages() {
    PageLines pages;
    const int top = 300 - 75;  // one inch less the top strip
    const int line_height = Letter().metrics.tmHeight;
    for (const auto& page : OnlyDocument().pages) {
      std::map<int, std::string> slots;
      for (const auto& text : page.texts) slots[(text.y - top) / line_height] += text.text;
      std::vector<std::string> lines(slots.empty() ? 0 : static_cast<std::size_t>(slots.rbegin()->first + 1));
      for (const auto& [slot, text] : slots) lines[static_cast<std::size_t>(slot)] = text;
      pages.push_back(lines);
    }
    return pages;
  }

  void ExpectEndedPortraitVarnholt() { ExpectEndedVarnholt(*device_, poPortrait); }

  RecordingDevice* device_ = nullptr;
  ScratchFolder folder_;
};

TEST_F(TextJobTest, PagesFollowThePageBreakLines) {
  struct Case { const char* name; std::string bytes; PageLines pages; };
  const Case cases[] = {
      {"empty file", "", {{}}},
      {"text, break, text", "one\r\n\f\r\ntwo\r\n", {{"one"}, {"two"}}},
      {"two breaks in a row", "one\r\n\f\r\n\f\r\ntwo\r\n", {{"one"}, {}, {"two"}}},
      {"trailing break", "one\r\n\f\r\n", {{"one"}}},
      {"leading break", "\f\r\ntwo", {{}, {"two"}}},
      {"form feed with text is a line", "\fx\r\ny", {{"\fx", "y"}}},
      {"empty lines keep their place", "a\r\n\r\n\r\nb", {{"a", "", "", "b"}}},
      {"NUL ends the text", std::string("a\r\nb\0\r\nc", 8), {{"a", "b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_ = &InstallRecordingDevice(Letter());
    Print(c.bytes);
    ExpectEndedPortraitVarnholt();
    EXPECT_EQ(Pages(), c.pages);
  }
}

TEST_F(TextJobTest, LineEndsOfEveryKindPrintTheSameLines) {
  for (const char* bytes : {"a\r\n\r\nb\r\n", "a\n\nb\n", "a\r\rb\r", "a\n\rb"}) {
    device_ = &InstallRecordingDevice(Letter());
    Print(bytes);
    EXPECT_EQ(Pages(), (PageLines{{"a", "", "b"}})) << testing::PrintToString(bytes);
  }
}

TEST_F(TextJobTest, OemBytesPrintAsAnsi) {
  Print("\x81\x84\x94 \xC4\xC4 \xB3\r\n");
  EXPECT_EQ(Pages(), (PageLines{{"\xFC\xE4\xF6 -- |"}}));
}

TEST_F(TextJobTest, FontMarginsAndTitleAsConfigured) {
  // Landscape beforehand: the job must set portrait before the component takes its
  // margins, so that an 85-character line still fits the portrait text area
  // (2400 - 225 = 2175 units = 87 characters; with a landscape right strip only 81).
  Printer().SetOrientation(poLandscape);
  Print(std::string(85, 'x'));
  ExpectEndedPortraitVarnholt();
  const auto& texts = OnlyDocument().pages.at(0).texts;
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, std::string(85, 'x'));
  EXPECT_EQ(texts[0].x, 225);
  EXPECT_EQ(texts[0].y, 225);
  EXPECT_EQ(texts[0].font.name, "Courier New");
  EXPECT_EQ(texts[0].font.height, -42);  // 10 pt at 300 dpi
  EXPECT_EQ(texts[0].font.charset, 1);
}

TEST_F(TextJobTest, FileThatCannotBeOpenedBeginsNoDocument) {
  const std::string missing = (folder_.Path() / "gone.txt").string();
  ASSERT_TRUE(Raises<EFOpenError>([&] { PrintTextJob(missing); },
                                  "Cannot open file \"" + missing + "\". " + FileNotFoundText()));
  const std::string busy = folder_.Write("busy.txt", "text\r\n");
  {
    OpenFileHolder writer(busy, O_WRONLY);
    EXPECT_THROW(PrintTextJob(busy), EFOpenError);
  }
  EXPECT_TRUE(device_->Documents().empty());
  // A reader elsewhere does not stop the job.
  OpenFileHolder reader(busy, O_RDONLY);
  PrintTextJob(busy);
  EXPECT_EQ(Pages(), (PageLines{{"text"}}));
}

// A file whose first piece cannot be read begins no document either. A read that
// fails later fails the job: the lines before it are printed and the document ended,
// as after a printer failure, and the read error goes on, so the job is not taken for
// printed whole.
TEST_F(TextJobTest, ReadFailuresFailTheJob) {
  std::string report;
  for (int i = 0; i < 30000; ++i) report += "line " + std::to_string(i) + "\r\n\f\r\n";
  int reads = 0;
  const auto failing_after = [&](std::size_t good) {
    return [&report, &reads, good] { return TextLines(std::make_unique<FailingTextSource>(report, good, reads)); };
  };
  EXPECT_THROW(PrintTextLines(failing_after(0)), EReadError);
  EXPECT_TRUE(device_->Documents().empty());

  EXPECT_THROW(PrintTextLines(failing_after(TextLines::kPieceBytes + 100)), EReadError);
  ExpectEndedPortraitVarnholt();
  const auto& pages = OnlyDocument().pages;
  ASSERT_GT(pages.size(), 1000u);
  EXPECT_LT(pages.size(), 30000u);
  EXPECT_EQ(pages.front().texts.at(0).text, "line 0");
}

TEST_F(TextJobTest, BeginDocFailingCallsNoEndDoc) {
  device_->FailOn(Op::BeginDoc);
  EXPECT_THROW(Print("text"), ELinePrinter);
  EXPECT_TRUE(device_->Documents().empty());
  for (const std::string& entry : device_->Log()) EXPECT_EQ(entry.rfind("EndDoc", 0), std::string::npos) << entry;
}

// NewPage failing for a page-break line, and inside WriteLine when the text area is
// full: the document is still ended, with the pages printed before.
TEST_F(TextJobTest, FailureWhilePrintingStillEndsTheDocument) {
  std::string full_page;
  for (int i = 0; i < 80; ++i) full_page += "line\r\n";
  struct Case { const char* name; std::string bytes; };
  const Case cases[] = {{"page-break line", "one\r\n\f\r\ntwo"}, {"page overflow", full_page}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_ = &InstallRecordingDevice(Letter());
    device_->FailOn(Op::NewPage);
    EXPECT_THROW(Print(c.bytes), ELinePrinter);
    ExpectEndedPortraitVarnholt();
    EXPECT_EQ(OnlyDocument().pages.size(), 1u);
    EXPECT_FALSE(OnlyDocument().pages[0].texts.empty());
  }
}

}  // namespace
