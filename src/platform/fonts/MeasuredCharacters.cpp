/*
 * Numbers the measured characters: a printable Latin-1 character's slot is its own code, and
 * Windows-1252's other printable characters take slots 256 on, in byte order (0x20AC is 256,
 * 0x2026 is 260); MeasuredCharacters lists them all in slot order, built once.
 */
#include "platform/fonts/MeasuredCharacters.h"

#include <algorithm>
#include <iterator>

namespace {

// Windows-1252's printable characters at 0x80-0x9F, in the order of their bytes.
constexpr char32_t kWindows1252[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                     0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                     0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
static_assert(std::size(kWindows1252) == kMeasuredSlots - 256);

// Controls (below 0x20 and 0x7F to 0x9F) and the soft hyphen 0xAD get no slot.
bool PrintableLatin1(char32_t ch) { return (ch >= 0x20 && ch <= 0x7E) || (ch >= 0xA0 && ch <= 0xFF && ch != 0xAD); }

}  // namespace

int MeasuredSlot(char32_t ch) {
  if (ch < 0x100) return PrintableLatin1(ch) ? static_cast<int>(ch) : -1;
  const auto* found = std::find(std::begin(kWindows1252), std::end(kWindows1252), ch);
  return found == std::end(kWindows1252) ? -1 : 256 + static_cast<int>(found - std::begin(kWindows1252));
}

const std::vector<char32_t>& MeasuredCharacters() {
  static const std::vector<char32_t> characters = [] {
    std::vector<char32_t> all;
    for (char32_t ch = 0; ch < 0x100; ++ch)
      if (PrintableLatin1(ch)) all.push_back(ch);
    all.insert(all.end(), std::begin(kWindows1252), std::end(kWindows1252));
    return all;
  }();
  return characters;
}
