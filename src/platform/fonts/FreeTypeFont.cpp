// Stand-in until the FreeType measure lands: declines every font.
#include "platform/fonts/FreeTypeFont.h"

class FreeTypeFace {};
struct FreeTypeSize {};

FreeTypeFont::~FreeTypeFont() = default;
std::unique_ptr<FreeTypeFont> FreeTypeFont::Open(const std::string&, bool, bool) { return nullptr; }
int FreeTypeFont::EmForCell(int cell) const { return cell; }
bool FreeTypeFont::SetPixelSize(int) { return false; }
int FreeTypeFont::Ascent() const { return 0; }
int FreeTypeFont::Descent() const { return 0; }
int FreeTypeFont::Leading() const { return 0; }
std::optional<int> FreeTypeFont::Advance(char32_t) { return std::nullopt; }
std::uint16_t FreeTypeFont::GlyphIndex(char32_t) const { return 0; }
std::string FreeTypeFont::Table(const char*) const { return {}; }
const std::string& FreeTypeFont::Key() const {
  static const std::string key;
  return key;
}
