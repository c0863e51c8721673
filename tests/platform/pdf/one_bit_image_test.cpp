// One-bit images packed as G4 or Flate, decoded again by poppler (pdfimages) and
// compared pixel for pixel.
#include "platform/pdf/OneBitImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/pdf/PdfWriter.h"
#include "support/PdfReadback.h"
#include "support/ScratchFolder.h"
#include "support/TextLikeMarks.h"

namespace {

namespace fs = std::filesystem;

// A picture: black(x, y).
using Picture = std::function<bool(int x, int y)>;

// Rows as the writer takes them: most significant bit first, a clear bit black, the
// bits past the width set (white) as a bitmap's padding would leave them.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bytes;
  std::size_t RowBytes() const { return (static_cast<std::size_t>(width) + 7) / 8; }
  const std::uint8_t* Row(int y) const { return bytes.data() + y * RowBytes(); }
  bool Black(int x, int y) const { return !(Row(y)[x / 8] & (0x80 >> (x % 8))); }
  ImageRows Rows() const {
    return [this](int y) { return Row(y); };
  }
};

Bitmap Draw(int width, int height, const Picture& black) {
  Bitmap bitmap{width, height, {}};
  bitmap.bytes.assign(bitmap.RowBytes() * height, 0xFF);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (black(x, y)) bitmap.bytes[y * bitmap.RowBytes() + x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
  return bitmap;
}

class StringSink final : public PdfSink {
 public:
  void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
  std::string bytes;
};

// A document of one page showing the image as object 4.
std::string DocumentWith(const std::function<void(PdfObjects&, int id)>& write_image) {
  StringSink sink;
  PdfObjects objects(sink);
  objects.ReserveUpTo(5);
  objects.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  objects.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  objects.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /Im 4 0 R >> >> "
                    "/Contents 5 0 R >>");
  write_image(objects, 4);
  objects.PackedStream(5, "q 100 0 0 100 0 0 cm /Im Do Q", "");
  objects.Finish(1, 1);
  return sink.bytes;
}

class OneBitImageTest : public ::testing::Test {
 protected:
  // Writes the document and reads its image back through poppler: the pixels must be
  // the drawn ones, the filter the expected one.
  void ExpectReadBack(const std::string& document, const Bitmap& drawn, const std::string& encoding) {
    const fs::path pdf = folder_.Path() / "image.pdf";
    std::ofstream(pdf, std::ios::binary) << document;
    EXPECT_EQ(ImageEncodings(pdf), std::vector<std::string>{encoding});
    const std::vector<BitImage> read = ExtractBitImages(pdf, folder_.Path() / "images");
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].width, drawn.width);
    ASSERT_EQ(read[0].height, drawn.height);
    for (int y = 0; y < drawn.height; ++y)
      for (int x = 0; x < drawn.width; ++x)
        if (read[0].At(x, y) != drawn.Black(x, y)) FAIL() << "first wrong pixel at " << x << ", " << y;
  }

  ScratchFolder folder_;
};

struct Pattern {
  const char* name;
  int width, height;
  Picture black;
};

// Runs of every terminating length, make-up lengths and their neighbours, and runs
// past the longest make-up code, white and black alike; the rows below move the runs
// by less and by more than the vertical codes reach, then a white row.
std::vector<int> LadderRuns() {
  std::vector<int> runs;
  for (int n = 1; n <= 70; ++n) runs.push_back(n);
  for (int n : {127, 128, 129, 640, 1727, 1728, 1729, 1791, 1792, 1855, 2559, 2560, 2561, 2623, 5200}) runs.push_back(n);
  return runs;
}

bool OnLadder(int x, int y) {
  static const std::vector<int> runs = LadderRuns();
  if (y == 3) return false;
  x -= y == 1 ? 2 : y == 2 ? 9 : 0;
  bool black = false;
  for (const int run : runs)
    for (int colour = 0; colour < 2; ++colour, black = !black) {
      if (x < run) return black;
      x -= run;
    }
  return black;
}

int LadderWidth() {
  int width = 0;
  for (const int run : LadderRuns()) width += 2 * run;
  return width + 20;
}

TEST_F(OneBitImageTest, FaxG4RowPatternsDecodeToTheSamePixels) {
  std::mt19937 random(17);
  std::vector<bool> noise(1000 * 40);
  for (auto&& pixel : noise) pixel = random() & 1;
  const Pattern patterns[] = {
      {"all white", 100, 3, [](int, int) { return false; }},
      {"all black", 100, 3, [](int, int) { return true; }},
      {"alternating bits, shifted each row", 77, 4, [](int x, int y) { return (x + y) % 2 == 0; }},
      {"runs across word boundaries", 300, 6, [](int x, int y) { return (x + 3 * y) / 37 % 2 == 1; }},
      {"width not a multiple of 8", 13, 5, [](int x, int y) { return x == y || x == 12 - y || x > 10; }},
      {"one-pixel rows", 1, 4, [](int, int y) { return y % 2 == 1; }},
      {"65,536-pixel rows", 65536, 4,
       [](int x, int y) { return y == 1 || (y == 2 && (x == 0 || x == 65535)) || (y == 3 && x > 40000); }},
      {"changes at the first and last pixel", 64, 3, [](int x, int y) { return y != 1 && (x == 0 || x == 63); }},
      {"changes at the first and last pixel, past a word", 65, 3, [](int x, int) { return x == 0 || x == 64; }},
      {"black block under white, white block under black (pass modes)", 50, 4,
       [](int x, int y) { return (y % 2 == 0) == (x >= 10 && x < 20); }},
      {"runs of every code length", LadderWidth(), 4, OnLadder},
      {"noise", 1000, 40, [&noise](int x, int y) { return noise[y * 1000 + x]; }},
  };
  for (const Pattern& pattern : patterns) {
    SCOPED_TRACE(pattern.name);
    const Bitmap drawn = Draw(pattern.width, pattern.height, pattern.black);
    ExpectReadBack(DocumentWith([&](PdfObjects& objects, int id) {
                     WriteOneBitImage(objects, id, drawn.width, drawn.height, drawn.Rows(), ImageFilter::kFaxG4);
                   }),
                   drawn, "ccitt");
  }
}

TEST_F(OneBitImageTest, EachImageTakesTheSmallerFilterAndDecodesToTheSamePixels) {
  std::mt19937 random(5);
  std::vector<bool> noise(600 * 400);
  for (auto&& pixel : noise) pixel = random() & 1;
  const struct {
    const char* name;
    Picture black;
    const char* encoding;
  } cases[] = {
      {"text-like page", TextLikeMark, "ccitt"},
      {"noise", [&noise](int x, int y) { return noise[y * 600 + x]; }, "image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap drawn = Draw(600, 400, c.black);
    ExpectReadBack(DocumentWith([&](PdfObjects& objects, int id) {
                     WriteOneBitImage(objects, id, drawn.width, drawn.height, drawn.Rows());
                   }),
                   drawn, c.encoding);
  }
}

TEST_F(OneBitImageTest, NeverLargerThanItsFlateForm) {
  // Images on both sides of the point where G4 stops paying: text marks with more and
  // more noise mixed in.
  for (const int noisy_per_mille : {0, 5, 20, 50, 100, 200}) {
    SCOPED_TRACE(noisy_per_mille);
    std::mt19937 random(noisy_per_mille);
    std::vector<bool> flip(600 * 400);
    for (auto&& pixel : flip) pixel = static_cast<int>(random() % 1000) < noisy_per_mille;
    const Bitmap drawn = Draw(600, 400, [&](int x, int y) { return TextLikeMark(x, y) != flip[y * 600 + x]; });
    const auto size = [&](const std::function<void(PdfObjects&, int)>& write) { return DocumentWith(write).size(); };
    const std::size_t chosen = size([&](PdfObjects& o, int id) { WriteOneBitImage(o, id, 600, 400, drawn.Rows()); });
    const std::size_t flate =
        size([&](PdfObjects& o, int id) { WriteOneBitImage(o, id, 600, 400, drawn.Rows(), ImageFilter::kFlate); });
    EXPECT_LE(chosen, flate);
  }
}

}  // namespace
