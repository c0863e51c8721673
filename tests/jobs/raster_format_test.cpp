#include "jobs/RasterFormat.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/Graphics.h"
#include "support/RasterReference.h"
#include "support/ScratchFolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every pixel of the bitmap against the model page, plus the padding of each row,
// which must stay white.
void ExpectSamePixels(const TBitmap& bitmap, const PixelPage& page) {
  ASSERT_EQ(bitmap.Width(), page.width);
  ASSERT_EQ(bitmap.Height(), page.height);
  ASSERT_EQ(bitmap.PixelFormat(), pf1bit);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      ASSERT_EQ(bitmap.IsBlack(x, y), page.At(x, y)) << "pixel " << x << "," << y;
    }
    for (int x = page.width; x < static_cast<int>(bitmap.BytesPerLine() * 8); ++x) {
      ASSERT_FALSE(bitmap.IsBlack(x, y)) << "padding " << x << "," << y;
    }
  }
}

class RasterFormatTest : public ::testing::Test {
 protected:
  TFileStream Open(const Bytes& bytes) { return TFileStream(folder_.Write("job.bin", bytes), fmOpenRead); }
  ScratchFolder folder_;
};

TEST_F(RasterFormatTest, WorkedExampleTwoBySeven) {
  // Right column all black; left column black at its top and bottom pixel only.
  TFileStream stream = Open({0x01, 0x00, 0x08, 0x00, 0xFF, 0xC0, 0x40, 0xAA});
  const auto bitmap = ReadRasterPage(stream);
  ASSERT_EQ(bitmap->Width(), 2);
  ASSERT_EQ(bitmap->Height(), 9);
  for (int y = 0; y < 9; ++y) {
    EXPECT_TRUE(bitmap->IsBlack(1, y)) << y;
    EXPECT_EQ(bitmap->IsBlack(0, y), y == 0 || y == 8) << y;
  }
  EXPECT_EQ(stream.Position(), 7);
}

TEST_F(RasterFormatTest, ThreeByThreeColumnsRightToLeft) {
  // Bits 7-5: right column (black, white, black); bits 4-2: middle (all white);
  // bits 1-0 and the next byte's bit 7: left column (black, black, white).
  // The second byte's spare bits are set and must be ignored.
  TFileStream stream = Open({0x02, 0x00, 0x02, 0x00, 0b10100011, 0b01111111});
  const auto bitmap = ReadRasterPage(stream);
  const bool expected[3][3] = {{true, false, true}, {true, false, false}, {false, false, true}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bitmap->IsBlack(x, y), expected[y][x]) << x << "," << y;
  EXPECT_EQ(stream.Position(), 6);
}

TEST_F(RasterFormatTest, OneByOnePageUsesOnlyTheTopBit) {
  for (const std::uint8_t byte : {0x80, 0x7F}) {
    TFileStream stream = Open({0, 0, 0, 0, byte});
    const auto bitmap = ReadRasterPage(stream);
    ASSERT_EQ(bitmap->Width(), 1);
    EXPECT_EQ(bitmap->IsBlack(0, 0), byte == 0x80);
    EXPECT_EQ(stream.Position(), 5);
  }
}

TEST_F(RasterFormatTest, SecondPageStartsRightAfterTheFirstPagesLastByte) {
  std::mt19937 random(7);
  const PixelPage first = RandomPage(random, 5, 3);   // 15 bits: one spare bit
  const PixelPage second = RandomPage(random, 3, 7);
  Bytes bytes = EncodePage(first, /*spare=*/true);
  const Bytes tail = EncodePage(second, true);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  TFileStream stream = Open(bytes);
  ExpectSamePixels(*ReadRasterPage(stream), first);
  EXPECT_EQ(stream.Position(), 6);
  ExpectSamePixels(*ReadRasterPage(stream), second);
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST_F(RasterFormatTest, TruncatedPixelsDecodeWhiteAndLeaveTheStreamAtItsEnd) {
  std::mt19937 random(11);
  PixelPage page = RandomPage(random, 70, 130);
  Bytes bytes = EncodePage(page);
  const std::size_t kept = 4 + 300;  // about a quarter of the pixel bytes
  bytes.resize(kept);
  std::size_t offset = 0;
  const PixelPage expected = DecodeReference(bytes, offset);
  TFileStream stream = Open(bytes);
  ExpectSamePixels(*ReadRasterPage(stream), expected);
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(kept));
  EXPECT_FALSE(RasterPageFollows(stream));
  // The rightmost columns survived, the left ones are white.
  EXPECT_FALSE(expected.At(0, 0) || expected.At(0, 129));
}

TEST_F(RasterFormatTest, SizeBytesCutShortRaiseAndAreNoPage) {
  for (const Bytes& tail : {Bytes{}, Bytes{0x01}, Bytes{0x01, 0x00, 0x02}}) {
    TFileStream stream = Open(tail);
    EXPECT_FALSE(RasterPageFollows(stream)) << tail.size();
    EXPECT_THROW(ReadRasterPage(stream), EReadError) << tail.size();
  }
  TFileStream stream = Open({0, 0, 0, 0});
  EXPECT_TRUE(RasterPageFollows(stream));
}

TEST_F(RasterFormatTest, PageAboveTheBitmapLimitRaisesOutOfMemory) {
  // 65536 x 65536 pixels claimed by a file of four bytes: refused before allocating.
  TFileStream stream = Open({0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_TRUE(Raises<EOutOfMemory>([&] { ReadRasterPage(stream); }, testing::HasSubstr("65536 x 65536")));
}

// Sizes around the 64-pixel words and the bands of rows the decoder works in, odd ones,
// one pixel wide or high, narrower than a word, and wider than one pass of columns.
// Heights that are a multiple of 8 start every column on a byte boundary, which the
// decoder reads in place; other heights have their columns shifted into place first.
TEST_F(RasterFormatTest, RandomPagesDecodeLikeThePerPixelModel) {
  const std::pair<int, int> sizes[] = {
      {1, 1},     {1, 200},   {200, 1},   {7, 9},     {8, 8},     {31, 33},  {63, 64},   {64, 63},
      {65, 65},   {127, 129}, {255, 3},   {256, 257}, {257, 67},  {300, 301}, {641, 97},  {33, 1000},
      {1100, 70},
      // heights a multiple of 8: one band, a band exactly, bands and a few rows
      {64, 512},  {100, 520}, {130, 1032}, {5, 600},   {200, 8},   {96, 1024},
      // other heights across bands, the last band a few rows deep
      {77, 515},  {3, 513},   {70, 1100},  {40, 1535},
      // more than one pass; with 9 rows the passes meet inside a byte
      {4201, 9},  {4160, 16}, {4100, 521}};
  std::mt19937 random(2024);
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const PixelPage page = RandomPage(random, width, height);
    Bytes bytes = EncodePage(page, true);
    bytes.push_back(0x5A);  // the next page's first byte must stay unread
    TFileStream stream = Open(bytes);
    ExpectSamePixels(*ReadRasterPage(stream), page);
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(bytes.size() - 1));
  }
}

// A page large enough for its bitmap to go on huge pages, in several passes of many
// bands. Its stored bytes follow a formula, so that any pixel can be checked without a
// model of the whole page: every pixel of rows across the bands, and every row of the
// columns on both sides of where the passes meet.
TEST_F(RasterFormatTest, PageOnHugePagesDecodesInEveryPassAndBand) {
  constexpr int kWidth = 16400, kHeight = 8192;  // 2052 bytes a row, 16.8 MB
  const auto stored = [](std::size_t column, std::size_t byte) {
    return static_cast<std::uint8_t>((column * 2654435761u + byte * 40503u) >> 9);
  };
  Bytes bytes = {static_cast<std::uint8_t>((kWidth - 1) & 0xFF), static_cast<std::uint8_t>((kWidth - 1) >> 8),
                 static_cast<std::uint8_t>((kHeight - 1) & 0xFF), static_cast<std::uint8_t>((kHeight - 1) >> 8)};
  bytes.resize(4 + std::size_t{kWidth} * kHeight / 8);
  std::uint8_t* next = bytes.data() + 4;
  for (std::size_t i = 0; i < kWidth; ++i)
    for (std::size_t b = 0; b < kHeight / 8; ++b) *next++ = stored(i, b);
  TFileStream stream = Open(bytes);
  const auto bitmap = ReadRasterPage(stream);
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(bytes.size()));
  // The first pixel that differs from the stored bits, if any.
  std::string wrong;
  const auto check = [&](int x, int y) {
    const bool black = x < kWidth && (stored(kWidth - 1 - x, y / 8) >> (7 - y % 8) & 1) != 0;
    if (wrong.empty() && bitmap->IsBlack(x, y) != black) wrong = std::to_string(x) + "," + std::to_string(y);
  };
  for (const int y : {0, 1, 7, 8, 511, 512, 513, 4095, 4096, 8190, 8191})
    for (int x = 0; x < static_cast<int>(bitmap->BytesPerLine() * 8); ++x) check(x, y);  // padding white
  for (int word = 1; word < (kWidth + 63) / 64; ++word) {
    for (int y = 0; y < kHeight; ++y) {
      check(64 * word - 1, y);
      check(64 * word, y);
    }
  }
  EXPECT_EQ(wrong, "") << "first wrong pixel";
}

// Pages cut short at the start of their pixels, inside their first pass and, for the
// pages of two passes, inside the second or before it begins.
TEST_F(RasterFormatTest, RandomTruncationsDecodeLikeThePerPixelModel) {
  const std::pair<int, int> sizes[] = {{333, 171}, {130, 1032}, {4160, 16}, {4201, 9}};
  std::mt19937 random(99);
  for (const auto& [width, height] : sizes) {
    const PixelPage page = RandomPage(random, width, height);
    const Bytes full = EncodePage(page);
    for (const std::size_t kept : {std::size_t{4}, std::size_t{5}, std::size_t{2000}, full.size() / 2, full.size() - 1}) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " cut to " + std::to_string(kept));
      const Bytes bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(kept));
      std::size_t offset = 0;
      TFileStream stream = Open(bytes);
      ExpectSamePixels(*ReadRasterPage(stream), DecodeReference(bytes, offset));
      EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(kept));
    }
  }
}

}  // namespace
