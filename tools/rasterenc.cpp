// kestrin-rasterenc: turns PBM images (raw P4 or plain P1) into one raster job file,
// one page per image, in the order given.
//
//   kestrin-rasterenc OUT.bin IN1.pbm [IN2.pbm ...]
//
// A page is its size bytes (largest x and y, 16-bit little-endian) and its pixels
// column by column from the rightmost, each column top to bottom, one bit a pixel
// (1 = black), packed without alignment; the page ends on a byte boundary.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "jobs/BitTranspose.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::size_t row_bytes = 0;
  std::vector<std::uint8_t> rows;  // packed rows as in P4: 1 = black, first pixel in bit 7
};

class PbmReader {
 public:
  explicit PbmReader(std::vector<char> data) : data_(std::move(data)) {}

  Image Read() {
    const std::string magic = Token();
    if (magic != "P4" && magic != "P1") throw std::runtime_error("not a PBM image (P1 or P4)");
    Image image;
    image.width = std::stoi(Token());
    image.height = std::stoi(Token());
    if (image.width < 1 || image.height < 1 || image.width > 65536 || image.height > 65536)
      throw std::runtime_error("a page is 1 to 65536 pixels each way");
    image.row_bytes = (static_cast<std::size_t>(image.width) + 7) / 8;
    image.rows.assign(image.row_bytes * static_cast<std::size_t>(image.height), 0);
    if (magic == "P4") {
      ++at_;  // the single whitespace after the height
      if (data_.size() < at_ + image.rows.size()) throw std::runtime_error("PBM pixels cut short");
      std::copy(data_.begin() + static_cast<std::ptrdiff_t>(at_),
                data_.begin() + static_cast<std::ptrdiff_t>(at_ + image.rows.size()), image.rows.begin());
    } else {
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          if (PlainBit()) image.rows[static_cast<std::size_t>(y) * image.row_bytes + x / 8] |= 0x80 >> (x % 8);
        }
      }
    }
    return image;
  }

 private:
  void SkipSpaceAndComments() {
    while (at_ < data_.size()) {
      if (data_[at_] == '#') {
        while (at_ < data_.size() && data_[at_] != '\n') ++at_;
      } else if (std::isspace(static_cast<unsigned char>(data_[at_]))) {
        ++at_;
      } else {
        break;
      }
    }
  }
  std::string Token() {
    SkipSpaceAndComments();
    std::string token;
    while (at_ < data_.size() && !std::isspace(static_cast<unsigned char>(data_[at_])) && data_[at_] != '#')
      token += data_[at_++];
    if (token.empty()) throw std::runtime_error("PBM header cut short");
    return token;
  }
  bool PlainBit() {
    SkipSpaceAndComments();
    if (at_ >= data_.size()) throw std::runtime_error("PBM pixels cut short");
    return data_[at_++] == '1';
  }

  std::vector<char> data_;
  std::size_t at_ = 0;
};

// Appends bits to a byte vector, first bit in bit 7.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  // Appends the top `count` bits of word.
  void Append(std::uint64_t word, int count) {
    for (int done = 0; done < count;) {
      const int take = std::min(count - done, 8 - used_);
      const unsigned bits = static_cast<unsigned>(word >> (64 - done - take)) & ((1u << take) - 1);
      current_ = static_cast<std::uint8_t>(current_ | bits << (8 - used_ - take));
      used_ += take;
      done += take;
      if (used_ == 8) Flush();
    }
  }
  void Finish() {
    if (used_ > 0) Flush();
  }

 private:
  void Flush() {
    out_.push_back(current_);
    current_ = 0;
    used_ = 0;
  }
  std::vector<std::uint8_t>& out_;
  std::uint8_t current_ = 0;
  int used_ = 0;
};

// The image's 64 pixels of row y from column 64 * word on, first in the top bit;
// pixels beyond the right edge are 0.
std::uint64_t RowWord(const Image& image, int y, std::size_t word) {
  const std::uint8_t* row = image.rows.data() + static_cast<std::size_t>(y) * image.row_bytes;
  std::uint64_t value = 0;
  for (std::size_t b = 0; b < 8; ++b) {
    const std::size_t at = word * 8 + b;
    value = value << 8 | (at < image.row_bytes ? row[at] : 0);
  }
  const int x_end = image.width - static_cast<int>(word * 64);
  if (x_end < 64) value &= ~(~std::uint64_t{0} >> x_end);
  return value;
}

void EncodePage(const Image& image, std::vector<std::uint8_t>& out) {
  const int max_x = image.width - 1, max_y = image.height - 1;
  for (const int v : {max_x, max_y}) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  BitWriter writer(out);
  const std::size_t y_words = (static_cast<std::size_t>(image.height) + 63) / 64;
  // columns[c][k]: pixels 64k to 64k + 63 of column 64 * word + c.
  std::vector<std::uint64_t> columns(64 * y_words);
  for (std::size_t word = (static_cast<std::size_t>(image.width) + 63) / 64; word-- > 0;) {
    for (std::size_t k = 0; k < y_words; ++k) {
      std::uint64_t m[64];
      for (int r = 0; r < 64; ++r) {
        const int y = static_cast<int>(k * 64) + r;
        m[r] = y < image.height ? RowWord(image, y, word) : 0;
      }
      Transpose64(m);
      for (std::size_t c = 0; c < 64; ++c) columns[c * y_words + k] = m[c];
    }
    for (int c = 63; c >= 0; --c) {
      if (static_cast<int>(word * 64) + c > max_x) continue;
      for (std::size_t k = 0; k < y_words; ++k) {
        const int bits = std::min(64, image.height - static_cast<int>(k * 64));
        writer.Append(columns[static_cast<std::size_t>(c) * y_words + k], bits);
      }
    }
  }
  writer.Finish();
}

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT.bin IN.pbm [IN.pbm ...]\n", argv[0]);
    return 2;
  }
  try {
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    for (int i = 2; i < argc; ++i) {
      std::vector<std::uint8_t> page;
      EncodePage(PbmReader(ReadFile(argv[i])).Read(), page);
      out.write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
    }
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
