#include "jobs/RasterJob.h"
#include "support/Raises.h"
#include "support/SystemTexts.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "JobDocuments.h"
#include "jobs/RasterFormat.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Printers.h"
#include "platform/testing/RecordingDevice.h"
#include "support/RasterReference.h"
#include "support/ScratchFolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Op = RecordingDevice::Op;

// A landscape page of 6600 x 5100 device units (portrait 5100 x 6600).
RecordingDeviceConfig LetterAt600() {
  RecordingDeviceConfig config;
  config.dpi_x = config.dpi_y = 600;
  config.physical_width = 5100 + 150;
  config.physical_height = 6600 + 150;
  config.page_width = 5100;
  config.page_height = 6600;
  return config;
}

Bytes Pages(const std::vector<std::pair<int, int>>& sizes) {
  std::mt19937 random(5);
  Bytes bytes;
  for (const auto& [w, h] : sizes) {
    const Bytes page = EncodePage(RandomPage(random, w, h));
    bytes.insert(bytes.end(), page.begin(), page.end());
  }
  return bytes;
}

class RasterJobTest : public ::testing::Test {
 protected:
  void SetUp() override { device_ = &InstallRecordingDevice(LetterAt600()); }
  void TearDown() override { FreePrinter(); }

  const RecordingDevice::Document& OnlyDocument() { return ::OnlyDocument(*device_); }
  // The document's pages as the sizes of the bitmaps drawn on each.
  std::vector<std::vector<std::pair<int, int>>> DrawnSizes() {
    std::vector<std::vector<std::pair<int, int>>> pages;
    for (const auto& page : OnlyDocument().pages) {
      pages.emplace_back();
      for (const auto& draw : page.draws) pages.back().emplace_back(draw.bitmap_width, draw.bitmap_height);
    }
    return pages;
  }
  void ExpectEndedLandscapeVarnholt() { ExpectEndedVarnholt(*device_, poLandscape); }

  RecordingDevice* device_ = nullptr;
  ScratchFolder folder_;
};

TEST_F(RasterJobTest, FittedRectanglesOfTheWorkedExamples) {
  struct Case { int w, h; TRect rect; };
  const Case cases[] = {
      {1000, 500, {40, 920, 6560, 4180}},   // fitted to the width
      {300, 400, {1417, 40, 5182, 5060}},   // fitted to the height
      {3, 2, {40, 376, 6560, 4723}},        // MulDiv rounds 4346.67 up
      {326, 251, {40, 40, 6560, 5060}},     // the area's own proportion fills it
      {1, 1, {790, 40, 5810, 5060}},        // a square of the area's height, centred
  };
  Printer().SetOrientation(poLandscape);
  Printer().BeginDoc();
  for (const Case& c : cases) {
    TBitmap bitmap;
    bitmap.SetSize(c.w, c.h);
    PrintPageFitted(bitmap);
  }
  Printer().EndDoc();
  const auto& draws = OnlyDocument().pages.at(0).draws;
  ASSERT_EQ(draws.size(), std::size(cases));
  for (std::size_t i = 0; i < draws.size(); ++i) {
    EXPECT_EQ(draws[i].rect, cases[i].rect) << cases[i].w << " x " << cases[i].h;
    EXPECT_EQ(draws[i].bitmap_width, cases[i].w);
  }
}

TEST_F(RasterJobTest, PageWithNoRoomInsideTheBorderStaysBlank) {
  for (const auto& [width, height] : {std::pair{80, 5000}, std::pair{5000, 80}, std::pair{0, 0}, std::pair{81, 81}}) {
    RecordingDeviceConfig config = LetterAt600();
    config.page_width = width;
    config.page_height = height;
    device_ = &InstallRecordingDevice(config);
    Printer().BeginDoc();
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    PrintPageFitted(bitmap);
    Printer().EndDoc();
    const auto& draws = OnlyDocument().pages.at(0).draws;
    if (width > 80 && height > 80) {
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(draws[0].rect, (TRect{40, 40, 41, 41}));  // a 1 x 1 area
    } else {
      EXPECT_TRUE(draws.empty()) << width << " x " << height;
    }
  }
}

// Pages and page breaks for files of zero, one and three pages, a page followed by a
// tail too short for a page's size bytes, and a page cut off in its pixels.
TEST_F(RasterJobTest, OnePrintedPagePerStoredPage) {
  struct Case { const char* name; Bytes bytes; std::vector<std::vector<std::pair<int, int>>> pages; };
  Bytes with_tail = Pages({{5, 6}});
  with_tail.insert(with_tail.end(), {0x01, 0x02});
  Bytes truncated = Pages({{4, 4}, {100, 50}});
  truncated.resize(truncated.size() - 300);
  const Case cases[] = {
      {"empty", {}, {{}}},
      {"tail only", {0x07, 0x00, 0x07}, {{}}},
      {"one page", Pages({{2, 9}}), {{{2, 9}}}},
      {"three pages", Pages({{3, 3}, {1, 1}, {640, 17}}), {{{3, 3}}, {{1, 1}}, {{640, 17}}}},
      {"short tail", with_tail, {{{5, 6}}}},
      {"truncated last page", truncated, {{{4, 4}}, {{100, 50}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_ = &InstallRecordingDevice(LetterAt600());
    PrintRasterJob(folder_.Write("job.bin", c.bytes));
    ExpectEndedLandscapeVarnholt();
    EXPECT_EQ(DrawnSizes(), c.pages);
  }
}

TEST_F(RasterJobTest, MissingFileRaisesAfterTheDocumentEnded) {
  const std::string path = (folder_.Path() / "gone.bin").string();
  ASSERT_TRUE(Raises<EFOpenError>([&] { PrintRasterJob(path); },
                                  "Cannot open file \"" + path + "\". " + FileNotFoundText()));
  ExpectEndedLandscapeVarnholt();
  EXPECT_EQ(DrawnSizes(), (std::vector<std::vector<std::pair<int, int>>>{{}}));
}

TEST_F(RasterJobTest, BeginDocFailingOpensNoFileAndBeginsNoDocument) {
  device_->FailOn(Op::BeginDoc);
  // The file does not exist: a file-open error would show that it was opened.
  EXPECT_THROW(PrintRasterJob((folder_.Path() / "gone.bin").string()), EPrinter);
  EXPECT_TRUE(device_->Documents().empty());
  EXPECT_EQ(Printer().Orientation(), poLandscape);
  EXPECT_EQ(Printer().Title(), "Varnholt");
}

// A failure while a page is drawn, while the next page starts or while a page is
// decoded: the document still ends with the pages printed before.
TEST_F(RasterJobTest, FailureInsideTheJobStillEndsTheDocument) {
  Bytes huge = Pages({{3, 3}});
  huge.insert(huge.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  struct Case { const char* name; Op op; int skip; Bytes bytes; std::size_t pages; };
  const Case cases[] = {
      {"second draw", Op::StretchDraw, 1, Pages({{3, 3}, {4, 4}, {5, 5}}), 2},
      {"first page break", Op::NewPage, 0, Pages({{3, 3}, {4, 4}}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_ = &InstallRecordingDevice(LetterAt600());
    device_->FailOn(c.op, c.skip);
    EXPECT_THROW(PrintRasterJob(folder_.Write("job.bin", c.bytes)), EPrinter);
    ExpectEndedLandscapeVarnholt();
    EXPECT_EQ(OnlyDocument().pages.size(), c.pages);
    EXPECT_EQ(OnlyDocument().pages[0].draws.size(), 1u);
  }
  device_ = &InstallRecordingDevice(LetterAt600());
  EXPECT_THROW(PrintRasterJob(folder_.Write("huge.bin", huge)), EOutOfMemory);
  ExpectEndedLandscapeVarnholt();
  EXPECT_EQ(OnlyDocument().pages.size(), 2u);
}

TEST_F(RasterJobTest, EndDocFailingAfterAnEarlierFailureKeepsTheEarlierOne) {
  device_->FailOn(Op::StretchDraw);
  device_->FailOn(Op::EndDoc, 0, RecordingDevice::FailWith::StdRuntimeError);
  EXPECT_THROW(PrintRasterJob(folder_.Write("job.bin", Pages({{3, 3}}))), EPrinter);
  // Alone, EndDoc's failure is the job's failure.
  device_ = &InstallRecordingDevice(LetterAt600());
  device_->FailOn(Op::EndDoc, 0, RecordingDevice::FailWith::StdRuntimeError);
  EXPECT_THROW(PrintRasterJob(folder_.Write("job.bin", Pages({{3, 3}}))), std::runtime_error);
}

}  // namespace
