/*
 * Maps bytes of a numbered code page to Unicode code points and back through iconv, naming the
 * code page "CP" plus its number. Decoding converts to UTF-32LE and reads each four bytes as one
 * code point; a byte iconv rejects becomes kUndefined and decoding resumes after it. Encoding
 * converts one code point, optionally with iconv's transliteration, and gives an empty string when
 * it cannot.
 */
#include "platform/system/SystemCodePages.h"

#include <errno.h>
#include <iconv.h>
#include <stdlib.h>

#include <cstring>

namespace {

constexpr char32_t kUndefined = 0xFFFF;

std::string IconvName(int codePage) { return "CP" + std::to_string(codePage); }

// An iconv conversion descriptor, closed when it goes out of scope.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open reports failure by returning (iconv_t)-1, so the destructor closes only a
  // descriptor that opened.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts in; false when the input holds a sequence the target cannot take.
  // `consumed` tells how far the input was read.
  bool Convert(const char* in, std::size_t length, std::string& out, std::size_t& consumed) {
    char* src = const_cast<char*>(in);
    std::size_t left = length;
    char buffer[256];
    bool ok = true;
    while (left > 0) {
      char* dst = buffer;
      std::size_t room = sizeof buffer;
      const std::size_t result = iconv(cd_, &src, &left, &dst, &room);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      // E2BIG only means the 256-byte buffer filled; it has been drained into out, so the loop
      // goes on. Any other error stops at the offending byte.
      if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
        ok = false;
        break;
      }
    }
    consumed = length - left;
    return ok;
  }

 private:
  iconv_t cd_;
};

char32_t ReadUtf32(const std::string& bytes, std::size_t at) {
  char32_t ch = 0;
  // Byte at+3 is the most significant, so 41 00 00 00 reads as 0x41.
  for (int i = 3; i >= 0; --i) ch = ch << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return ch;
}

}  // namespace

CodePagePair SystemCodePagePair() { return CodePagesForLocale(SystemLocaleName()); }

std::string SystemLocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = getenv(name);
    if (value && *value) return value;
  }
  return "C";
}

bool SystemHasCodePage(int codePage) { return Converter("UTF-32LE", IconvName(codePage)).ok(); }

std::u32string SystemDecode(int codePage, const std::string& bytes) {
  std::u32string text;
  Converter converter("UTF-32LE", IconvName(codePage));
  // An unknown code page marks every input byte undefined, one code point per byte.
  if (!converter.ok()) return std::u32string(bytes.size(), kUndefined);
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::string out;
    std::size_t consumed = 0;
    const bool ok = converter.Convert(bytes.data() + at, bytes.size() - at, out, consumed);
    // Only whole four-byte groups make code points.
    for (std::size_t i = 0; i + 4 <= out.size(); i += 4) text.push_back(ReadUtf32(out, i));
    at += consumed;
    if (!ok) {
      // An undefined byte (or a cut-off sequence at the end): mark it and go on after it.
      text.push_back(kUndefined);
      // Skips exactly one byte, so the loop always advances even when nothing converted.
      ++at;
    }
  }
  return text;
}

std::string SystemEncode(int codePage, char32_t ch, bool transliterate) {
  // The "//TRANSLIT" suffix lets iconv approximate a character the code page lacks.
  Converter converter(IconvName(codePage) + (transliterate ? "//TRANSLIT" : ""), "UTF-32LE");
  if (!converter.ok()) return std::string();
  char in[4];
  for (int i = 0; i < 4; ++i) in[i] = static_cast<char>(ch >> (8 * i));
  std::string out;
  std::size_t consumed = 0;
  // A character that cannot be converted gives an empty string, the same as an unknown code page.
  if (!converter.Convert(in, sizeof in, out, consumed)) return std::string();
  return out;
}
