/*
 * Converts between the store's text encodings with every path going through char32_t code points:
 * DecodeUtf8 and AppendUtf8 handle UTF-8, WalkUtf16le and AppendUtf16le handle UTF-16LE, and
 * AnsiToCodePoint and CodePointToAnsi handle single ANSI bytes through the process code page. The
 * public conversions are loops that chain one reader with one writer. FoldName builds the
 * case-insensitive lookup key by passing each code point through UpperCase, which covers only
 * ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic; every other code point is left as it is.
 */
#include "platform/posix/RegParserText.h"

#include "platform/CodePages.h"

namespace {

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Maps a small letter to its capital and returns anything else unchanged. Example: 'q' (0x71)
// becomes 0x51.
char32_t UpperCase(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c < 0x80) return c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;  // Latin-1 letters
  if (c == 0xFF) return 0x178;
  // In this block most pairs put the capital on the even code point (0x101 becomes 0x100). In the
  // two odd_upper ranges the capital is odd instead (0x13A becomes 0x139). The four listed code
  // points are never changed.
  if (c >= 0x100 && c <= 0x17F) {                                // Latin Extended-A pairs
    const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (odd_upper) return (c % 2 == 0) ? c - 1 : c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;  // Greek
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;                // Cyrillic
  // 0x450..0x45F map 0x50 down onto 0x400..0x40F rather than 0x20 like the main Cyrillic run.
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

// One UTF-16 code unit at a byte offset, little-endian.
char32_t UnitAt(const unsigned char* data, std::size_t offset) {
  // The low byte comes first. Bytes 0x41 0x00 give 0x0041. The caller must leave offset + 1 inside
  // the buffer.
  return static_cast<char32_t>(data[offset] | (data[offset + 1] << 8));
}

// Walks UTF-16LE data; calls emit(code point) for each, with `invalid` for an unpaired
// surrogate. Returns false when one was met.
template <typename Emit>
bool WalkUtf16le(const unsigned char* data, std::size_t size, Emit emit, char32_t invalid) {
  bool valid = true;
  // An odd trailing byte is ignored, since only whole units are walked.
  const std::size_t units = size / 2;
  for (std::size_t i = 0; i < units; ++i) {
    char32_t c = UnitAt(data, i * 2);
    // A high surrogate pairs only with a following unit. At the last position it falls through and
    // is reported as unpaired.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
      const char32_t low = UnitAt(data, (i + 1) * 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        emit(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    if (IsSurrogate(c)) {
      valid = false;
      c = invalid;
    }
    emit(c);
  }
  return valid;
}

void AppendUtf16le(Bytes& out, char32_t c) {
  auto unit = [&out](char32_t u) {
    out.push_back(static_cast<unsigned char>(u & 0xFF));
    out.push_back(static_cast<unsigned char>((u >> 8) & 0xFF));
  };
  if (c >= 0x10000) {
    c -= 0x10000;
    // Inverse of the pairing in WalkUtf16le. 0x1F600 - 0x10000 = 0xF600 gives units D83D and DE00.
    unit(0xD800 + (c >> 10));
    unit(0xDC00 + (c & 0x3FF));
  } else {
    unit(c);
  }
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Example: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t c = 0, minimum = 0;
    if (lead < 0x80) { out += lead; ++i; continue; }
    // The lead byte fixes the sequence length, its payload bits, and the smallest code point that
    // length may encode. Continuation or invalid lead bytes reach the final else.
    if ((lead & 0xE0) == 0xC0) { length = 2; c = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; c = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; c = lead & 0x07; minimum = 0x10000; }
    else return std::nullopt;
    // Checked before any continuation byte is read, so a truncated sequence at the end is rejected
    // and never read past.
    if (text.size() - i < static_cast<std::size_t>(length)) return std::nullopt;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms. C0 80 decodes to 0, below 0x80, so it fails.
    if (c < minimum || c > 0x10FFFF || IsSurrogate(c)) return std::nullopt;
    out += c;
    i += static_cast<std::size_t>(length);
  }
  return out;
}

Bytes EncodeUtf16le(std::u32string_view text) {
  Bytes out;
  out.reserve(text.size() * 2);
  for (char32_t c : text) AppendUtf16le(out, c);
  return out;
}

std::optional<std::string> Utf16leToUtf8(const unsigned char* data, std::size_t size) {
  if (size % 2 != 0) return std::nullopt;
  std::string out;
  // An unpaired surrogate makes the whole result nullopt. The '?' substitute never reaches the
  // caller here.
  if (!WalkUtf16le(data, size, [&out](char32_t c) { AppendUtf8(out, c); }, U'?')) return std::nullopt;
  return out;
}

char32_t AnsiToCodePoint(unsigned char byte) {
  // Takes the first unit of converting a one-byte string. This relies on each byte having a code
  // point, as the header states.
  return AnsiToUnicode(std::string(1, static_cast<char>(byte)))[0];
}

unsigned char CodePointToAnsi(char32_t c) {
  // A code point above 0xFFFF cannot be passed as one char16_t, so it becomes '?' directly.
  if (c > 0xFFFF) return '?';
  const std::string ansi = UnicodeToAnsi(std::u16string(1, static_cast<char16_t>(c)));
  // Only a one-byte result is accepted; any other result length gives '?'.
  return ansi.size() == 1 ? static_cast<unsigned char>(ansi[0]) : '?';
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char byte : ansi) AppendUtf8(out, AnsiToCodePoint(static_cast<unsigned char>(byte)));
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  // Invalid UTF-8 yields an empty string, because nothing is decoded.
  if (auto decoded = DecodeUtf8(utf8))
    for (char32_t c : *decoded) out += static_cast<char>(CodePointToAnsi(c));
  return out;
}

Bytes Utf16leToAnsi(const unsigned char* data, std::size_t size) {
  Bytes out;
  out.reserve(size / 2);
  // The walk's validity result is ignored, so this conversion never fails and unpaired surrogates
  // arrive as '?'.
  WalkUtf16le(data, size, [&out](char32_t c) { out.push_back(CodePointToAnsi(c)); }, U'?');
  return out;
}

Bytes AnsiToUtf16le(const unsigned char* data, std::size_t size) {
  Bytes out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) AppendUtf16le(out, AnsiToCodePoint(data[i]));
  return out;
}

std::string FoldName(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // Like Utf8ToAnsi, invalid UTF-8 folds to an empty string.
  if (auto decoded = DecodeUtf8(utf8))
    for (char32_t c : *decoded) AppendUtf8(out, UpperCase(c));
  return out;
}
