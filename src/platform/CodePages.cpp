/*
 * Picks an OEM and an ANSI code page for the process and converts text between them, UTF-16 and
 * UTF-8. For each pair, StateFor builds the tables once by asking the system converter about every
 * byte, then caches them. CurrentState points at the pair in use, which is chosen on first use
 * from SystemCodePagePair or set by SetCodePages. Single-byte ANSI pages use these tables and a
 * SingleByteEncoder. A double-byte ANSI page goes to the system converter on every call. A
 * character the target page lacks falls back to a look-alike, then to the system's
 * transliteration, then to '?'.
 */
#include "platform/CodePages.h"

#include <array>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/system/SystemCodePages.h"

namespace {

// Decoded bytes are compared with this value; a byte that decodes to it counts as undefined in
// every table built here.
constexpr char32_t kUndefined = 0xFFFF;

// Only these four page numbers are treated as multi-byte; every other page is handled byte for
// byte.
bool IsDoubleBytePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// Languages (and a few language_TERRITORY pairs) and the pages their system locale
// has. Western European languages share 850/1252.
struct LocalePages {
  const char* name;
  CodePagePair pages;
};
// The full name is tried against the whole table before the language alone. So a territory entry
// such as fr_CA (863) wins over fr (850), and zh_CN and zh_SG get 936 while other zh names get
// 950.
constexpr LocalePages kLocalePages[] = {
    {"en_US", {437, 1252}}, {"en_ZA", {437, 1252}}, {"en", {850, 1252}},
    {"pt_PT", {860, 1252}}, {"fr_CA", {863, 1252}}, {"is", {861, 1252}},
    {"de", {850, 1252}},    {"fr", {850, 1252}},    {"it", {850, 1252}},    {"es", {850, 1252}},
    {"pt", {850, 1252}},    {"nl", {850, 1252}},    {"da", {850, 1252}},    {"sv", {850, 1252}},
    {"nb", {850, 1252}},    {"nn", {850, 1252}},    {"no", {850, 1252}},    {"fi", {850, 1252}},
    {"ca", {850, 1252}},    {"eu", {850, 1252}},    {"gl", {850, 1252}},    {"ga", {850, 1252}},
    {"af", {850, 1252}},    {"id", {850, 1252}},    {"ms", {850, 1252}},
    {"pl", {852, 1250}},    {"cs", {852, 1250}},    {"sk", {852, 1250}},    {"hu", {852, 1250}},
    {"sl", {852, 1250}},    {"hr", {852, 1250}},    {"ro", {852, 1250}},    {"sq", {852, 1250}},
    {"bs", {852, 1250}},    {"ru", {866, 1251}},    {"uk", {866, 1251}},    {"be", {866, 1251}},
    {"bg", {866, 1251}},    {"mk", {866, 1251}},    {"sr", {855, 1251}},    {"kk", {866, 1251}},
    {"el", {737, 1253}},    {"tr", {857, 1254}},    {"az", {857, 1254}},    {"he", {862, 1255}},
    {"ar", {864, 1256}},    {"fa", {864, 1256}},    {"ur", {864, 1256}},    {"lt", {775, 1257}},
    {"lv", {775, 1257}},    {"et", {775, 1257}},    {"vi", {1258, 1258}},   {"th", {874, 874}},
    {"ja", {932, 932}},     {"zh_CN", {936, 936}},  {"zh_SG", {936, 936}},  {"zh", {950, 950}},
    {"ko", {949, 949}},
};

// The closest character for one that a page lacks, as plain ASCII or Latin-1.
std::optional<char32_t> LookAlike(char32_t ch) {
  // Every character in this range that is not in one of the two line groups or the three single
  // cases becomes '+'.
  if (ch >= 0x2500 && ch <= 0x257F) {  // box drawing
    switch (ch) {
      case 0x2500: case 0x2501: case 0x2504: case 0x2505: case 0x2508: case 0x2509: case 0x254C:
      case 0x254D: case 0x2550: case 0x2574: case 0x2576: case 0x2578: case 0x257A: case 0x257C:
      case 0x257E:
        return U'-';
      case 0x2502: case 0x2503: case 0x2506: case 0x2507: case 0x250A: case 0x250B: case 0x254E:
      case 0x254F: case 0x2551: case 0x2575: case 0x2577: case 0x2579: case 0x257B: case 0x257D:
      case 0x257F:
        return U'|';
      case 0x2571: return U'/';
      case 0x2572: return U'\\';
      case 0x2573: return U'X';
      default: return U'+';
    }
  }
  if (ch >= 0x2580 && ch <= 0x25A1) return U'#';  // blocks, shades, squares
  // Built on the first call that gets past both ranges. A value may itself be missing from the
  // target page, so Encode checks it again with Exact.
  static const std::unordered_map<char32_t, char32_t> kOthers = {
      {0x03B1, U'a'}, {0x0393, U'G'}, {0x03C0, U'p'}, {0x03A3, U'S'}, {0x03C3, U's'}, {0x03C4, U't'},
      {0x03A6, U'F'}, {0x0398, U'T'}, {0x03A9, U'O'}, {0x03B4, U'd'}, {0x03C6, U'f'}, {0x03B5, U'e'},
      {0x03BC, 0x00B5}, {0x221E, U'8'}, {0x2229, U'n'}, {0x2261, U'='}, {0x2265, U'>'}, {0x2264, U'<'},
      {0x2320, U'('}, {0x2321, U')'}, {0x2248, U'~'}, {0x2219, 0x00B7}, {0x221A, U'v'}, {0x207F, U'n'},
      {0x20A7, U'P'}, {0x2310, U'-'}, {0x0131, U'i'}, {0x2017, U'_'}, {0x25AC, U'#'}, {0x2022, U'*'},
      {0x25CB, U'o'}, {0x25D8, U'#'}, {0x25D9, U'#'}, {0x263A, U':'}, {0x263B, U':'}, {0x2190, U'<'},
      {0x2192, U'>'}, {0x2191, U'^'}, {0x2193, U'v'}, {0x2116, U'N'}, {0x00A4, U'$'},
  };
  const auto it = kOthers.find(ch);
  // No look-alike: Encode goes on to the system's transliteration.
  if (it == kOthers.end()) return std::nullopt;
  return it->second;
}

// Converts characters into one single-byte page, with look-alikes for those it lacks.
class SingleByteEncoder {
 public:
  // Inverts the page's decoding. Bytes are walked from 255 down, so when two bytes decode to the
  // same character the lower byte is written last and wins.
  explicit SingleByteEncoder(int codePage) : code_page_(codePage) {
    const std::u32string decoded = SystemDecode(codePage, AllBytes());
    for (int b = 255; b >= 0; --b) {
      if (static_cast<std::size_t>(b) < decoded.size() && decoded[static_cast<std::size_t>(b)] != kUndefined)
        bytes_[decoded[static_cast<std::size_t>(b)]] = static_cast<char>(b);
    }
    // A byte the page leaves undefined decodes to the code point of its own number
    // (AnsiToUnicode); encoding takes it back, so such bytes survive a round trip.
    for (int b = 0; b < 256; ++b) {
      // An undefined byte is added only when no defined byte already maps to the code point of its
      // number, so a defined mapping always takes precedence.
      const bool undefined =
          static_cast<std::size_t>(b) >= decoded.size() || decoded[static_cast<std::size_t>(b)] == kUndefined;
      if (undefined && !bytes_.count(static_cast<char32_t>(b))) bytes_[static_cast<char32_t>(b)] = static_cast<char>(b);
    }
  }

  // Tries three things in order: the exact byte, the exact byte of the look-alike, then a one-byte
  // transliteration from the system. A longer result, or a '?' from the system, gives '?'.
  // Example: U+2500, when the page lacks it, becomes the page's byte for '-'.
  char Encode(char32_t ch) {
    if (auto exact = Exact(ch)) return *exact;
    if (auto alike = LookAlike(ch)) {
      if (auto exact = Exact(*alike)) return *exact;
    }
    const std::string translit = SystemEncode(code_page_, ch, /*transliterate=*/true);
    if (translit.size() == 1 && translit[0] != '?') return translit[0];
    return '?';
  }

  // Each byte value once, in order, so an index into the decoded result is the byte that produced
  // it.
  static std::string AllBytes() {
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b) all[static_cast<std::size_t>(b)] = static_cast<char>(b);
    return all;
  }

 private:
  std::optional<char> Exact(char32_t ch) const {
    const auto it = bytes_.find(ch);
    if (it == bytes_.end()) return std::nullopt;
    return it->second;
  }

  int code_page_;
  // Character to byte for this page. The constructor fills it and Encode only reads it.
  std::unordered_map<char32_t, char> bytes_;
};

using ByteTable = std::array<char, 256>;

ByteTable IdentityTable() {
  ByteTable table;
  for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = static_cast<char>(b);
  return table;
}

// BuildOemToAnsi keeps these bytes unchanged, whatever the OEM page decodes them to.
bool IsControl(int b) { return b < 0x20 || b == 0x7F; }

// OEM byte -> ANSI byte. Pages the system cannot convert, or equal pages, pass bytes
// through unchanged.
ByteTable BuildOemToAnsi(CodePagePair pages) {
  // Starts from identity, so skipped bytes and every pair rejected below keep their values.
  // Double-byte pages are rejected because a single byte need not be a whole character there.
  ByteTable table = IdentityTable();
  if (pages.oem == pages.ansi || IsDoubleBytePage(pages.oem) || IsDoubleBytePage(pages.ansi) ||
      !SystemHasCodePage(pages.oem) || !SystemHasCodePage(pages.ansi))
    return table;
  const std::u32string oem = SystemDecode(pages.oem, SingleByteEncoder::AllBytes());
  SingleByteEncoder ansi(pages.ansi);
  for (int b = 0; b < 256; ++b) {
    const char32_t ch = static_cast<std::size_t>(b) < oem.size() ? oem[static_cast<std::size_t>(b)] : kUndefined;
    if (IsControl(b) || ch == kUndefined) continue;
    // Each OEM character goes through the ANSI encoder, so one the ANSI page lacks becomes a
    // look-alike or '?'; the table never changes the length of the text.
    table[static_cast<std::size_t>(b)] = ansi.Encode(ch);
  }
  return table;
}

// ANSI byte -> UTF-16 unit, for single-byte ANSI pages.
std::array<char16_t, 256> BuildAnsiToUnicode(int ansi) {
  std::array<char16_t, 256> table;
  const std::u32string decoded = SystemDecode(ansi, SingleByteEncoder::AllBytes());
  for (int b = 0; b < 256; ++b) {
    const std::size_t i = static_cast<std::size_t>(b);
    const char32_t ch = i < decoded.size() ? decoded[i] : kUndefined;
    // A byte that is undefined, or whose character would need a surrogate pair, maps to the UTF-16
    // unit of its own number, which matches the encoder's round trip for undefined bytes.
    table[i] = ch == kUndefined || ch > 0xFFFF ? static_cast<char16_t>(b) : static_cast<char16_t>(ch);
  }
  return table;
}

// The process's pages and the tables built for them, rebuilt when the pages change.
struct State {
  CodePagePair pages;
  ByteTable oem_to_ansi;
  std::array<char16_t, 256> ansi_to_unicode;
  std::unique_ptr<SingleByteEncoder> ansi_encoder;

  explicit State(CodePagePair p) : pages(p), oem_to_ansi(BuildOemToAnsi(p)), ansi_to_unicode(BuildAnsiToUnicode(p.ansi)) {
    if (!IsDoubleBytePage(p.ansi)) ansi_encoder = std::make_unique<SingleByteEncoder>(p.ansi);
  }
};

// The pair in use, null until Current or SetCodePages first runs. It points into StateFor's cache,
// which nothing here empties, so the pointer stays valid.
State*& CurrentState() {
  static State* state = nullptr;
  return state;
}

// The tables of a pair, built on its first use and kept for the process: building
// one asks the system's converter for every byte, and a process (a test, a fuzzer)
// may switch between pairs many thousands of times.
State& StateFor(CodePagePair pages) {
  // Keyed by (oem, ansi); each State lives behind its own unique_ptr, so its address does not move
  // as the map grows.
  static std::map<std::pair<int, int>, std::unique_ptr<State>> built;
  auto& state = built[{pages.oem, pages.ansi}];
  if (!state) state = std::make_unique<State>(pages);
  return *state;
}

State& Current() {
  auto& state = CurrentState();
  // The first use without SetCodePages takes the system's pair; later calls reuse the same State.
  if (!state) state = &StateFor(SystemCodePagePair());
  return *state;
}

// Writes 1 to 4 bytes depending on the range. Example: U+00E9 is below 0x800, so it gives
// 0xC0|0x03 = 0xC3 and then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | ch >> 6);
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | ch >> 12);
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ch >> 18);
    out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// UTF-16 to code points; a lone surrogate becomes U+FFFD.
std::u32string FromUtf16(const std::u16string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A high surrogate followed by a low one combines into one code point. Example: D83D DE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      out += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      out += (unit >= 0xD800 && unit < 0xE000) ? char32_t{0xFFFD} : char32_t{unit};
    }
  }
  return out;
}

std::u16string ToUtf16(const std::u32string& text) {
  std::u16string out;
  for (const char32_t ch : text) {
    // Code points from 0x10000 up split into a surrogate pair, the reverse of FromUtf16. Smaller
    // ones, U+FFFD included, pass as one unit.
    if (ch >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(ch);
    }
  }
  return out;
}

// UTF-8 to code points; a malformed byte becomes U+FFFD.
std::u32string FromUtf8(const std::string& text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the number of continuation bytes: 110xxxxx means one, 1110xxxx
    // two, 11110xxx three. A continuation byte in lead position, or a byte from 0xF8 up, gives -1.
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    // A sequence that would run past the end gives one U+FFFD for the lead byte, and scanning
    // resumes at the next byte.
    const bool cut_off = extra > 0 && i + static_cast<std::size_t>(extra) >= text.size();
    if (extra < 0 || cut_off) {
      out += 0xFFFD;
      ++i;
      continue;
    }
    // 0x3F >> extra keeps the lead's payload bits: 5, 4 or 3. Example: C3 A9 gives (0xC3 & 0x1F)
    // << 6 | 0x29 = 0xE9.
    char32_t ch = extra == 0 ? lead : lead & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      ok = ok && (next & 0xC0) == 0x80;
      ch = ch << 6 | (next & 0x3F);
    }
    out += ok ? ch : char32_t{0xFFFD};
    // On a bad continuation byte only the lead is consumed, so the bytes after it are read again
    // as possible leads.
    i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
  }
  return out;
}

// On a single-byte page each code point gives exactly one byte through the encoder. On a
// double-byte page the system's transliterating encoder supplies the bytes, and an empty result
// becomes '?'.
std::string EncodeAnsi(const std::u32string& text) {
  State& state = Current();
  std::string out;
  for (const char32_t ch : text) {
    if (state.ansi_encoder) {
      out += state.ansi_encoder->Encode(ch);
    } else {
      const std::string bytes = SystemEncode(state.pages.ansi, ch, true);
      out += bytes.empty() ? std::string("?") : bytes;
    }
  }
  return out;
}

}  // namespace

// Drops the codeset and modifier, then tries the full name and then the language. Example:
// "pt_BR.UTF-8" gives pt_BR, which is not listed, then pt, so 850 and 1252. "" and "C" match
// nothing and get 437 and 1252.
CodePagePair CodePagesForLocale(const std::string& locale) {
  // "language[_TERRITORY][.codeset][@modifier]"
  const std::string name = locale.substr(0, locale.find_first_of(".@"));
  const std::string language = name.substr(0, name.find('_'));
  for (const std::string& key : {name, language}) {
    for (const LocalePages& entry : kLocalePages) {
      if (key == entry.name) return entry.pages;
    }
  }
  return CodePagePair{437, 1252};
}

// Either call may be the first use, and so may build the tables for the system's pair.
int OemCodePage() { return Current().pages.oem; }
int AnsiCodePage() { return Current().pages.ansi; }

// Only moves the pointer; the tables of a pair already seen are reused, not rebuilt.
void SetCodePages(CodePagePair pages) { CurrentState() = &StateFor(pages); }

void OemToAnsiBuff(char* text, std::size_t length) {
  const ByteTable& table = Current().oem_to_ansi;
  // Bounded by length, so a zero byte is converted like any other; as a control byte it maps to
  // itself.
  for (std::size_t i = 0; i < length; ++i) text[i] = table[static_cast<unsigned char>(text[i])];
}

std::string OemToAnsi(const std::string& text) {
  std::string out = text;
  OemToAnsiBuff(out.data(), out.size());
  return out;
}

std::u16string AnsiToUnicode(const std::string& text) {
  State& state = Current();
  // Double-byte text needs the system decoder because a character may span two bytes. Single-byte
  // text maps each byte to one unit, so the output length equals the input length.
  if (IsDoubleBytePage(state.pages.ansi)) return ToUtf16(SystemDecode(state.pages.ansi, text));
  std::u16string out(text.size(), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = state.ansi_to_unicode[static_cast<unsigned char>(text[i])];
  return out;
}

std::string AnsiToUtf8(const std::string& text) {
  std::string out;
  // Passes through code points so that surrogate pairs from the system decoder become one 4-byte
  // UTF-8 sequence.
  for (const char32_t ch : FromUtf16(AnsiToUnicode(text))) AppendUtf8(out, ch);
  return out;
}

std::string UnicodeToAnsi(const std::u16string& text) { return EncodeAnsi(FromUtf16(text)); }

// Malformed UTF-8 first becomes U+FFFD, which then takes the same fallbacks as any other
// character.
std::string Utf8ToAnsi(const std::string& text) { return EncodeAnsi(FromUtf8(text)); }
