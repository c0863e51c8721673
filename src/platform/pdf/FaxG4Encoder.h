// CCITT Group 4 (T.6) coding of a one-bit image, for PDF's /CCITTFaxDecode with
// /K -1: every row is coded against the row above it by where their colours change.
//
// Rows are handed over top to bottom; the coder keeps only the previous row's colour
// changes and an output buffer, both sized by the width, whatever the height. Rows are
// most significant bit first with a clear bit black (PDF's /BlackIs1 false). The coded
// bytes go to `output` in pieces as they fill the buffer and when the image ends.
//
// Order of calls: Row() once per row, then Finish(), which writes the end-of-block
// mark and the last byte; nothing may be written after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class FaxG4Encoder {
 public:
  using Output = std::function<void(const std::uint8_t* data, std::size_t size)>;
  FaxG4Encoder(int width, Output output);

  void Row(const std::uint8_t* row);
  void Finish();

  // Bytes coded so far, handed over or still buffered.
  std::uint64_t BytesCoded() const { return handed_over_ + used_; }

 private:
  void CodeRow();
  void PutRun(int length, int colour);
  void Put(std::uint32_t bits, int length) {
    pending_ = (pending_ << length) | bits;
    pending_bits_ += length;
    if (pending_bits_ >= 32) {
      pending_bits_ -= 32;
      const auto word = static_cast<std::uint32_t>(pending_ >> pending_bits_);
      buffer_[used_] = static_cast<std::uint8_t>(word >> 24);
      buffer_[used_ + 1] = static_cast<std::uint8_t>(word >> 16);
      buffer_[used_ + 2] = static_cast<std::uint8_t>(word >> 8);
      buffer_[used_ + 3] = static_cast<std::uint8_t>(word);
      used_ += 4;
    }
  }
  void HandOver();

  int width_;
  Output output_;
  // Colour changes of the row above and of the row being coded (see ColourChanges.h).
  std::vector<std::int32_t> above_, current_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
  std::uint64_t handed_over_ = 0;
  std::uint64_t pending_ = 0;  // bits not yet in the buffer, the newest lowest
  int pending_bits_ = 0;
};
