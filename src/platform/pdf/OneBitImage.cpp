#include "platform/pdf/OneBitImage.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pdf/Deflate.h"
#include "platform/pdf/FaxG4Encoder.h"

namespace {

// zlib's default level: noticeably smaller images than the fastest level.
constexpr int kImageLevel = 6;
// The estimate deflates one band of rows in every kSampleEvery, each band on its own
// (which overstates the size, up to about twice on pages of many repeated marks: in
// doubt the choice leans to G4, which is then checked); smaller images sample more of
// their bands, at least kFewestBands.
constexpr int kSampleLevel = 6;
constexpr int kSampleBand = 16, kSampleEvery = 32, kFewestBands = 16;
// G4 gives up when its bytes on the sampled bands pass theirs under Flate by more
// than this (nearly white bands cost a few bytes either way).
constexpr std::uint64_t kLosingSlack = 1024;
// G4 at most this share of the estimate is taken without a check.
constexpr double kClearWin = 0.5;
// Packed bytes kept from the choice; a longer result is packed a second time.
constexpr std::size_t kKeptBytes = 1 << 20;
// Rows go to zlib in batches: one call per row costs about a tenth more.
constexpr std::size_t kBatchBytes = 256 * 1024;

std::size_t RowBytes(int width) { return (static_cast<std::size_t>(width) + 7) / 8; }

// Deflates the rows in batches, handing the packed bytes on.
void DeflateRows(int width, int height, const ImageRows& row, int level, const DeflateStream::Output& out) {
  DeflateStream stream(level, out);
  const std::size_t row_bytes = RowBytes(width);
  std::string batch;
  batch.reserve(kBatchBytes + row_bytes);
  for (int y = 0; y < height; ++y) {
    batch.append(reinterpret_cast<const char*>(row(y)), row_bytes);
    if (batch.size() >= kBatchBytes) {
      stream.Write(batch.data(), batch.size());
      batch.clear();
    }
  }
  stream.Write(batch.data(), batch.size());
  stream.Finish();
}

// Packed bytes, the first kKeptBytes of them kept.
struct Packed {
  std::string kept;
  std::uint64_t bytes = 0;
  bool Whole() const { return kept.size() == bytes; }
  void Add(const void* data, std::size_t size) {
    const std::size_t room = kKeptBytes - std::min(kKeptBytes, kept.size());
    kept.append(static_cast<const char*>(data), std::min(room, size));
    bytes += size;
  }
};

Packed DeflateImage(int width, int height, const ImageRows& row) {
  Packed packed;
  DeflateRows(width, height, row, kImageLevel, [&packed](const char* data, std::size_t size) { packed.Add(data, size); });
  return packed;
}

// Deflated sizes of bands of rows spread over the image, each band packed on its own
// (which overstates a little: in doubt the estimate leans to G4, which is checked).
struct FlateSample {
  struct Band {
    int first = 0, rows = 0;
    std::uint64_t bytes = 0;
  };
  std::vector<Band> bands;
  std::uint64_t estimate = 0;  // the whole image's Flate size
};

FlateSample SampleFlate(int width, int height, const ImageRows& row) {
  FlateSample sample;
  const std::size_t row_bytes = RowBytes(width);
  const int step = kSampleBand * std::clamp(height / (kSampleBand * kFewestBands), 1, kSampleEvery);
  std::string band;
  for (int first = 0; first < height; first += step) {
    const int rows = std::min(kSampleBand, height - first);
    band.clear();
    for (int y = first; y < first + rows; ++y) band.append(reinterpret_cast<const char*>(row(y)), row_bytes);
    const std::uint64_t bytes = Deflate(band, kSampleLevel).size();
    sample.bands.push_back({first, rows, bytes});
    const int stands_for = std::min(step, height - first);
    sample.estimate += bytes * static_cast<std::uint64_t>(stands_for) / static_cast<std::uint64_t>(rows);
  }
  return sample;
}

// Codes the image in G4 until it is done or loses: on the sampled bands themselves
// (the same rows, so an uneven page does not mislead) or in total against the
// estimate. Keeps the first kKeptBytes of the result.
struct G4Attempt {
  Packed packed;
  bool won = false;
};

G4Attempt TryG4(int width, int height, const ImageRows& row, const FlateSample& sample) {
  G4Attempt attempt;
  FaxG4Encoder encoder(width, [&attempt](const std::uint8_t* data, std::size_t size) { attempt.packed.Add(data, size); });
  std::uint64_t g4_in_bands = 0, flate_in_bands = 0;
  auto band = sample.bands.begin();
  for (int y = 0; y < height; ++y) {
    const bool band_starts = band != sample.bands.end() && y == band->first;
    const std::uint64_t before = encoder.BytesCoded();
    if (band_starts) {
      for (; y < band->first + band->rows; ++y) encoder.Row(row(y));
      --y;
      g4_in_bands += encoder.BytesCoded() - before;
      flate_in_bands += band->bytes;
      ++band;
      if (g4_in_bands > flate_in_bands + kLosingSlack) return attempt;
    } else {
      encoder.Row(row(y));
    }
    if (encoder.BytesCoded() > sample.estimate) return attempt;
  }
  encoder.Finish();
  attempt.won = attempt.packed.bytes <= sample.estimate;
  return attempt;
}

std::string Entries(int width, int height, ImageFilter filter) {
  std::string entries = "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                        std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 1";
  if (filter == ImageFilter::kFlate) return entries + " /Filter /FlateDecode";
  return entries + " /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns " + std::to_string(width) + " /Rows " +
         std::to_string(height) + " /BlackIs1 false >>";
}

// Streams the image into the file packed by `filter`; nothing is held whole.
void StreamImage(PdfObjects& objects, int id, int width, int height, const ImageRows& row, ImageFilter filter) {
  objects.BeginStream(id, Entries(width, height, filter));
  const auto emit = [&objects](const auto* data, std::size_t size) {
    objects.Emit({reinterpret_cast<const char*>(data), size});
  };
  if (filter == ImageFilter::kFlate) {
    DeflateRows(width, height, row, kImageLevel, emit);
  } else {
    FaxG4Encoder encoder(width, emit);
    for (int y = 0; y < height; ++y) encoder.Row(row(y));
    encoder.Finish();
  }
  objects.EndStream();
}

// The choice, with the packed bytes of whichever filter were made on the way.
struct Choice {
  ImageFilter filter = ImageFilter::kFlate;
  Packed packed;
};

Choice Choose(int width, int height, const ImageRows& row) {
  Choice choice;
  const FlateSample sample = SampleFlate(width, height, row);
  G4Attempt g4 = TryG4(width, height, row, sample);
  if (!g4.won) return choice;
  if (g4.packed.bytes > kClearWin * static_cast<double>(sample.estimate)) {
    Packed flate = DeflateImage(width, height, row);
    if (flate.bytes < g4.packed.bytes) {
      choice.packed = std::move(flate);
      return choice;
    }
  }
  choice.filter = ImageFilter::kFaxG4;
  choice.packed = std::move(g4.packed);
  return choice;
}

}  // namespace

ImageFilter ChooseImageFilter(int width, int height, const ImageRows& row) { return Choose(width, height, row).filter; }

void WriteOneBitImage(PdfObjects& objects, int id, int width, int height, const ImageRows& row) {
  const Choice choice = Choose(width, height, row);
  if (choice.packed.bytes > 0 && choice.packed.Whole())
    objects.PackedStream(id, choice.packed.kept, Entries(width, height, choice.filter));
  else
    StreamImage(objects, id, width, height, row, choice.filter);
}

void WriteOneBitImage(PdfObjects& objects, int id, int width, int height, const ImageRows& row, ImageFilter filter) {
  StreamImage(objects, id, width, height, row, filter);
}
