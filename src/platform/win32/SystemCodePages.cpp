// The system's own code pages and converters: MultiByteToWideChar and
// WideCharToMultiByte with the page asked for.
#include "platform/system/SystemCodePages.h"

#include <windows.h>

namespace {

constexpr char32_t kUndefined = 0xFFFF;

// The UTF-16 units of one converted character as code points.
void AppendCodePoints(const wchar_t* units, int count, std::u32string& text) {
  for (int i = 0; i < count; ++i) {
    const char32_t unit = static_cast<char16_t>(units[i]);
    const bool pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < count;
    if (pair) {
      text.push_back(0x10000 + ((unit - 0xD800) << 10) + (static_cast<char16_t>(units[i + 1]) - 0xDC00));
      ++i;
    } else {
      text.push_back(unit);
    }
  }
}

}  // namespace

CodePagePair SystemCodePagePair() {
  return CodePagePair{static_cast<int>(GetOEMCP()), static_cast<int>(GetACP())};
}

bool SystemHasCodePage(int codePage) { return IsValidCodePage(static_cast<UINT>(codePage)) != 0; }

// One character at a time (a lead byte and its trail byte together on a double-byte
// page), so that an undefined one is known and marked on its own.
std::u32string SystemDecode(int codePage, const std::string& bytes) {
  const UINT page = static_cast<UINT>(codePage);
  std::u32string text;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const bool lead = IsDBCSLeadByteEx(page, static_cast<BYTE>(bytes[at])) && at + 1 < bytes.size();
    const int length = lead ? 2 : 1;
    wchar_t units[4];
    const int count = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data() + at, length, units, 4);
    if (count <= 0) {
      text.push_back(kUndefined);
      ++at;
      continue;
    }
    AppendCodePoints(units, count, text);
    at += static_cast<std::size_t>(length);
  }
  return text;
}

std::string SystemEncode(int codePage, char32_t ch, bool transliterate) {
  wchar_t units[2];
  int count = 1;
  if (ch >= 0x10000) {
    units[0] = static_cast<wchar_t>(0xD800 + ((ch - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
    count = 2;
  } else {
    units[0] = static_cast<wchar_t>(ch);
  }
  char out[8];
  BOOL usedDefault = FALSE;
  const DWORD flags = transliterate ? 0 : WC_NO_BEST_FIT_CHARS;
  const int length = WideCharToMultiByte(static_cast<UINT>(codePage), flags, units, count, out, sizeof out, nullptr,
                                         &usedDefault);
  if (length <= 0 || usedDefault) return std::string();
  return std::string(out, static_cast<std::size_t>(length));
}
