#include "platform/pdf/FaxG4Encoder.h"

#include <algorithm>

#include "platform/pdf/ColourChanges.h"

namespace {

// Codes as the fax recommendations print them, first bit left.
struct Bits {
  std::uint16_t bits;
  std::uint8_t length;
  constexpr Bits(const char* text) : bits(0), length(0) {
    for (; *text; ++text, ++length) bits = static_cast<std::uint16_t>(bits << 1 | (*text == '1'));
  }
};

// Terminating codes, runs of 0 to 63 pixels.
constexpr Bits kWhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};

constexpr Bits kBlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111"};

// Make-up codes by multiples of 64 pixels: 64 ... 1728 each colour its own, 1792 ...
// 2560 shared by both. Entry 0 is no code.
constexpr int kLongestMakeUp = 2560;
constexpr Bits kWhiteMakeUp[kLongestMakeUp / 64 + 1] = {
    "",             "11011",        "10010",        "010111",       "0110111",      "00110110",
    "00110111",     "01100100",     "01100101",     "01101000",     "01100111",     "011001100",
    "011001101",    "011010010",    "011010011",    "011010100",    "011010101",    "011010110",
    "011010111",    "011011000",    "011011001",    "011011010",    "011011011",    "010011000",
    "010011001",    "010011010",    "011000",       "010011011",    "00000001000",  "00000001100",
    "00000001101",  "000000010010", "000000010011", "000000010100", "000000010101", "000000010110",
    "000000010111", "000000011100", "000000011101", "000000011110", "000000011111"};

constexpr Bits kBlackMakeUp[kLongestMakeUp / 64 + 1] = {
    "",              "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",
    "000000110100",  "000000110101",  "0000001101100", "0000001101101", "0000001001010", "0000001001011",
    "0000001001100", "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101",
    "0000001110110", "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101",
    "0000001011010", "0000001011011", "0000001100100", "0000001100101", "00000001000",   "00000001100",
    "00000001101",   "000000010010",  "000000010011",  "000000010100",  "000000010101",  "000000010110",
    "000000010111",  "000000011100",  "000000011101",  "000000011110",  "000000011111"};

// Mode codes. Vertical modes by a1 - b1, from -3 to 3.
constexpr Bits kPass = "0001", kHorizontal = "001";
constexpr Bits kVertical[7] = {"0000010", "000010", "010", "1", "011", "000011", "0000011"};
constexpr Bits kEndOfLine = "000000000001";

// Room for the coded bytes of any one row: a row of w pixels has at most w changes,
// each costing at most a mode code and a run (two long runs cost a few bytes more in
// make-up codes, at most one for every 2560 pixels of the row).
std::size_t RowBound(int width) { return 8 * (static_cast<std::size_t>(width) + 8); }

constexpr std::size_t kHandOverBytes = 64 * 1024;

}  // namespace

FaxG4Encoder::FaxG4Encoder(int width, Output output)
    : width_(std::max(1, width)),
      output_(std::move(output)),
      above_(static_cast<std::size_t>(width_) + kChangeSentinels, width_),  // the white row above the first
      current_(above_.size()),
      buffer_(kHandOverBytes + RowBound(width_)) {}

void FaxG4Encoder::Row(const std::uint8_t* row) {
  FindColourChanges(row, width_, current_.data());
  CodeRow();
  std::swap(above_, current_);
  if (used_ >= kHandOverBytes) HandOver();
}

void FaxG4Encoder::Finish() {
  Put(kEndOfLine.bits, kEndOfLine.length);
  Put(kEndOfLine.bits, kEndOfLine.length);
  while (pending_bits_ > 0) {
    const int take = std::min(pending_bits_, 8);
    pending_bits_ -= take;
    buffer_[used_++] = static_cast<std::uint8_t>((pending_ >> pending_bits_) << (8 - take));
  }
  HandOver();
}

// a0 is where the coder stands (-1 before the row), a1 and a2 the next changes on this
// row, b1 the first change on the row above right of a0 into the colour a0 does not
// have, b2 the change after it. Changes at even indexes start black runs.
void FaxG4Encoder::CodeRow() {
  const std::int32_t* const a = current_.data();
  const std::int32_t* const b = above_.data();
  int a0 = -1, colour = 0;  // 0 white, 1 black
  std::size_t ai = 0, bi = 0;
  do {
    while (b[bi] <= a0) ++bi;
    const std::size_t j = bi + ((bi & 1) != static_cast<std::size_t>(colour));
    const int b1 = b[j], b2 = b[j + 1], a1 = a[ai];
    if (b2 < a1) {
      Put(kPass.bits, kPass.length);
      a0 = b2;
    } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
      const Bits code = kVertical[a1 - b1 + 3];
      Put(code.bits, code.length);
      a0 = a1;
      colour ^= 1;
      ++ai;
    } else {
      const int a2 = a[ai + 1];
      Put(kHorizontal.bits, kHorizontal.length);
      PutRun(a1 - std::max(a0, 0), colour);
      PutRun(a2 - a1, colour ^ 1);
      a0 = a2;
      ai += 2;
    }
  } while (a0 < width_);
}

void FaxG4Encoder::PutRun(int length, int colour) {
  const Bits* terminating = colour ? kBlackTerminating : kWhiteTerminating;
  const Bits* make_up = colour ? kBlackMakeUp : kWhiteMakeUp;
  for (; length >= kLongestMakeUp; length -= kLongestMakeUp)
    Put(make_up[kLongestMakeUp / 64].bits, make_up[kLongestMakeUp / 64].length);
  if (length >= 64) {
    Put(make_up[length / 64].bits, make_up[length / 64].length);
    length %= 64;
  }
  Put(terminating[length].bits, terminating[length].length);
}

void FaxG4Encoder::HandOver() {
  if (used_ == 0) return;
  output_(buffer_.data(), used_);
  handed_over_ += used_;
  used_ = 0;
}
