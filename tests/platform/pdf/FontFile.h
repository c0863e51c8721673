// An installed TrueType font file as its tables, and the few readings of them that
// the tests check cut-down fonts with.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace pdf_test {

inline const char kMonoFont[] = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";

inline unsigned U16(const std::string& data, std::size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(data.at(at)) << 8 | static_cast<unsigned char>(data.at(at + 1)));
}

inline std::uint32_t U32(const std::string& data, std::size_t at) {
  return std::uint32_t{U16(data, at)} << 16 | U16(data, at + 2);
}

// The tables of a font file: tag to bytes.
inline std::map<std::string, std::string> TablesOf(const std::string& file) {
  std::map<std::string, std::string> tables;
  const unsigned count = U16(file, 4);
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
    tables[file.substr(record, 4)] = file.substr(U32(file, record + 8), U32(file, record + 12));
  }
  return tables;
}

inline std::string ReadFontFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Byte ranges of every glyph in glyf, from loca.
inline std::vector<std::uint32_t> GlyphOffsets(const std::map<std::string, std::string>& tables) {
  const bool long_offsets = U16(tables.at("head"), 50) != 0;
  const unsigned glyphs = U16(tables.at("maxp"), 4);
  std::vector<std::uint32_t> offsets;
  for (unsigned i = 0; i <= glyphs; ++i)
    offsets.push_back(long_offsets ? U32(tables.at("loca"), 4 * i) : 2 * U16(tables.at("loca"), 2 * i));
  return offsets;
}

}  // namespace pdf_test
