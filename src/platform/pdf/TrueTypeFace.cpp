/*
 * Reads a TrueType font given as a map from table tag to table bytes and takes its metrics, style
 * and names from fixed offsets. Subset builds a font file holding the requested glyphs, .notdef
 * and every component they use. It rebuilds glyf with long loca offsets, keeping the glyph
 * numbers, and writes a new directory and checksums. GlyphOffsets is worked out again on each call
 * and gives the glyph bounds that WithComponents and Subset read.
 */
#include "platform/pdf/TrueTypeFace.h"

#include <algorithm>
#include <cstddef>

#include "platform/Exceptions.h"

namespace {

// Table bytes are big-endian. Reads outside the table give 0, so a short optional
// table reads as absent values rather than past its end.
unsigned U16(const std::string& table, std::size_t at) {
  if (at + 2 > table.size()) return 0;
  return static_cast<unsigned>(static_cast<unsigned char>(table[at]) << 8 | static_cast<unsigned char>(table[at + 1]));
}

int S16(const std::string& table, std::size_t at) { return static_cast<std::int16_t>(U16(table, at)); }

std::uint32_t U32(const std::string& table, std::size_t at) { return std::uint32_t{U16(table, at)} << 16 | U16(table, at + 2); }

void Put16(std::string& out, unsigned value) {
  out += static_cast<char>(value >> 8 & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}

void Set32(std::string& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i) & 0xFF);
}

// The sum of the big-endian 32-bit words of data padded with zeros to a whole word.
std::uint32_t CheckSum(const std::string& data) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k)
      word = word << 8 | (i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0u);
    sum += word;
  }
  return sum;
}

constexpr std::size_t kHeadChecksumAdjustment = 8;
constexpr std::size_t kHeadIndexToLocFormat = 50;

// Composite glyph flags.
constexpr unsigned kArgsAreWords = 0x0001, kHasScale = 0x0008, kMoreComponents = 0x0020, kHasXYScale = 0x0040,
                   kHasTwoByTwo = 0x0080;

// Tables a PDF reader may use from an embedded TrueType font; the rest are left out.
const char* const kEmbeddedTables[] = {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea",
                                       "hmtx", "loca", "maxp", "name", "post", "prep"};

}  // namespace

TrueTypeFace::TrueTypeFace(std::map<std::string, std::string> tables) : tables_(std::move(tables)) {
  // Each minimum covers the fixed offsets read below; for example, 54 bytes of head reach
  // indexToLocFormat at 50. loca, glyf and hmtx need only exist.
  const std::size_t minimum[] = {54, 36, 6, 0, 0, 0};
  const char* const required[] = {"head", "hhea", "maxp", "loca", "glyf", "hmtx"};
  for (std::size_t i = 0; i < std::size(required); ++i) {
    const auto table = tables_.find(required[i]);
    if (table == tables_.end() || table->second.size() < minimum[i])
      throw EPrinter(std::string("The font has no usable ") + required[i] + " table");
  }
  const std::string& head = tables_["head"];
  units_per_em_ = std::max(16u, U16(head, 18));
  x_min_ = S16(head, 36), y_min_ = S16(head, 38), x_max_ = S16(head, 40), y_max_ = S16(head, 42);
  long_offsets_ = S16(head, kHeadIndexToLocFormat) != 0;
  glyph_count_ = static_cast<int>(U16(tables_["maxp"], 4));
  const std::string& hhea = tables_["hhea"];
  ascender_ = S16(hhea, 4), descender_ = S16(hhea, 6);
  const std::string& os2 = tables_["OS/2"];
  // operator[] adds an empty table when OS/2 or post is absent, and U16 then reads 0. sCapHeight
  // exists only from OS/2 version 2, so an older table, an absent one or a zero value all fall
  // back to the ascender.
  cap_height_ = U16(os2, 0) >= 2 ? S16(os2, 88) : 0;
  if (cap_height_ == 0) cap_height_ = ascender_;
  fixed_pitch_ = U32(tables_["post"], 12) != 0;
  italic_ = (U16(head, 44) & 2) != 0;
  bold_ = (U16(head, 44) & 1) != 0;
  ReadNames();
  // GlyphOffsets returns an empty vector when loca is too short, so this check rejects that case
  // too.
  if (GlyphOffsets().size() != static_cast<std::size_t>(glyph_count_) + 1)
    throw EPrinter("The font's glyph locations do not match its glyph count");
}

void TrueTypeFace::ReadNames() {
  const std::string& name = tables_["name"];
  const unsigned count = U16(name, 2), strings = U16(name, 4);
  std::string family;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t record = 6 + 12 * static_cast<std::size_t>(i);
    const unsigned platform = U16(name, record), id = U16(name, record + 6);
    const std::size_t length = U16(name, record + 8), offset = strings + U16(name, record + 10);
    // Only name IDs 6 and 1 are read; a record whose string would run past the table is skipped.
    if ((id != 6 && id != 1) || offset + length > name.size()) continue;
    std::string text;
    // Windows names are UTF-16 big-endian, Macintosh names one byte per character;
    // a PostScript name is plain ASCII either way.
    const std::size_t step = platform == 3 || platform == 0 ? 2 : 1;
    for (std::size_t k = step - 1; k < length; k += step) {
      const char c = name[offset + k];
      if (c > ' ' && c < 0x7F && c != '(' && c != ')' && c != '/' && c != '[' && c != ']' && c != '<' &&
          c != '>' && c != '{' && c != '}' && c != '%')
        text += c;
    }
    if (id == 6 && postscript_name_.empty()) postscript_name_ = text;
    if (id == 1 && family.empty()) family = text;
  }
  if (postscript_name_.empty()) postscript_name_ = family.empty() ? "Font" : family;
}

std::vector<std::uint32_t> TrueTypeFace::GlyphOffsets() const {
  const std::string& loca = tables_.at("loca");
  const std::size_t entries = long_offsets_ ? loca.size() / 4 : loca.size() / 2;
  const std::size_t wanted = static_cast<std::size_t>(glyph_count_) + 1;
  std::vector<std::uint32_t> offsets;
  if (entries < wanted) return offsets;
  const std::uint32_t glyf_size = static_cast<std::uint32_t>(tables_.at("glyf").size());
  offsets.reserve(wanted);
  for (std::size_t i = 0; i < wanted; ++i) {
    // Short entries hold half the offset. With a 300-byte glyf, entries 0, 100, 50, 400 become 0,
    // 100, 100, 300, so glyph 1 is empty and glyph 2 ends at the table's end.
    const std::uint32_t offset = long_offsets_ ? U32(loca, 4 * i) : 2 * U16(loca, 2 * i);
    // A location past the table or before the previous one empties the glyph.
    offsets.push_back(std::clamp(offset, offsets.empty() ? 0u : offsets.back(), glyf_size));
  }
  return offsets;
}

// keep must have glyph_count_ entries. Each component is marked before it is pushed, so every
// glyph is examined at most once and a loop of components ends.
std::vector<bool> TrueTypeFace::WithComponents(std::vector<bool> keep, const std::vector<std::uint32_t>& offsets) const {
  const std::string& glyf = tables_.at("glyf");
  std::vector<int> pending;
  for (int g = 0; g < glyph_count_; ++g)
    if (keep[static_cast<std::size_t>(g)]) pending.push_back(g);
  while (!pending.empty()) {
    const auto g = static_cast<std::size_t>(pending.back());
    pending.pop_back();
    const std::size_t begin = offsets[g], end = offsets[g + 1];
    // A glyph's first field, its contour count, is negative only for a composite.
    if (end - begin < 10 || S16(glyf, begin) >= 0) continue;  // empty or simple
    std::size_t at = begin + 10;
    unsigned flags = kMoreComponents;
    while ((flags & kMoreComponents) && at + 4 <= end) {
      flags = U16(glyf, at);
      const unsigned component = U16(glyf, at + 2);
      if (component < static_cast<unsigned>(glyph_count_) && !keep[component]) {
        keep[component] = true;
        pending.push_back(static_cast<int>(component));
      }
      // A record holds flags and a glyph index, then two arguments (words with kArgsAreWords,
      // bytes otherwise), then the largest transform flagged. Flags 0x0021 move 8 bytes, and
      // 0x0088 move 14.
      at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
      at += (flags & kHasTwoByTwo) ? 8 : (flags & kHasXYScale) ? 4 : (flags & kHasScale) ? 2 : 0;
    }
  }
  return keep;
}

std::string TrueTypeFace::Subset(const std::vector<bool>& used) const {
  const std::vector<std::uint32_t> offsets = GlyphOffsets();
  std::vector<bool> keep(static_cast<std::size_t>(glyph_count_), false);
  for (std::size_t g = 0; g < keep.size() && g < used.size(); ++g) keep[g] = used[g];
  if (!keep.empty()) keep[0] = true;  // .notdef
  keep = WithComponents(std::move(keep), offsets);

  std::map<std::string, std::string> out;
  for (const char* tag : kEmbeddedTables) {
    const auto table = tables_.find(tag);
    if (table != tables_.end()) out[tag] = table->second;
  }
  const std::string& glyf = tables_.at("glyf");
  // std::map references stay valid across insertions, so both tables can be rebuilt in place.
  std::string& new_glyf = out["glyf"];
  std::string& new_loca = out["loca"];
  new_glyf.clear();
  new_loca.clear();
  for (std::size_t g = 0; g < keep.size(); ++g) {
    // Every glyph gets a loca entry, and a dropped glyph gets the same offset as the next one.
    // Glyph numbers therefore match the full font, and dropped glyphs are empty.
    Put32(new_loca, static_cast<std::uint32_t>(new_glyf.size()));
    if (!keep[g]) continue;
    new_glyf.append(glyf, offsets[g], offsets[g + 1] - offsets[g]);
    // Padding each kept glyph keeps every offset a multiple of four.
    new_glyf.resize((new_glyf.size() + 3) / 4 * 4, '\0');
  }
  Put32(new_loca, static_cast<std::uint32_t>(new_glyf.size()));
  std::string& head = out["head"];
  head[kHeadIndexToLocFormat] = 0;
  head[kHeadIndexToLocFormat + 1] = 1;  // long offsets
  // The adjustment must be zero while the checksums below are taken.
  Set32(head, kHeadChecksumAdjustment, 0);

  // The offset table, the table directory (sorted by tag, as std::map keeps them),
  // then the tables, each starting on a whole word.
  const unsigned count = static_cast<unsigned>(out.size());
  unsigned power = 1, log2 = 0;
  while (power * 2 <= count) power *= 2, ++log2;
  std::string file;
  Put32(file, 0x00010000);
  Put16(file, count);
  Put16(file, power * 16);
  Put16(file, log2);
  Put16(file, count * 16 - power * 16);
  // Tables start after the 12-byte offset table and one 16-byte directory entry per table. Each
  // later start adds the previous size rounded up to a word, matching the padding written below.
  std::size_t offset = 12 + 16 * static_cast<std::size_t>(count);
  for (const auto& [tag, data] : out) {
    file += tag;
    Put32(file, CheckSum(data));
    Put32(file, static_cast<std::uint32_t>(offset));
    Put32(file, static_cast<std::uint32_t>(data.size()));
    offset += (data.size() + 3) / 4 * 4;
  }
  std::size_t head_at = 0;
  for (const auto& [tag, data] : out) {
    if (tag == "head") head_at = file.size();
    file += data;
    file.resize((file.size() + 3) / 4 * 4, '\0');
  }
  // The whole-file checksum, taken with the adjustment still zero, is subtracted from TrueType's
  // constant 0xB1B0AFBA.
  Set32(file, head_at + kHeadChecksumAdjustment, 0xB1B0AFBAu - CheckSum(file));
  return file;
}
