// A face the FreeType engine accepted, shared by every FreeTypeFont of the same family
// and style in the process, with the sizes it was set to and their advances.
//
// One FreeType face serves all sizes: it is set to a size under the face's lock before
// each glyph it loads, and what a size measures is kept, so a font opened again costs
// a look-up. See FreeTypeFont.h for what is declined and why.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/fonts/FontMatch.h"
#include "platform/fonts/MeasuredCharacters.h"

struct FT_FaceRec_;

// One size of a face: QFontMetrics' numbers and what loading a glyph takes.
struct FreeTypeSize {
  int pixels = 0;
  int ascent = 0, descent = 0, leading = 0;
  std::int32_t load_flags = 0;
  // By measured slot: the advance, kUnknown before it is loaded, kDeclined when the
  // engine is not sure of it. Guarded by the face's lock.
  static constexpr std::int32_t kUnknown = -1, kDeclined = -2;
  std::array<std::int32_t, kMeasuredSlots> advances;
};

class FreeTypeFace {
 public:
  // The shared face for family and style under fontconfig's current configuration, or
  // nullptr when it is declined (also kept: asking again costs a look-up).
  static std::shared_ptr<FreeTypeFace> Find(const std::string& family, bool bold, bool italic);

  ~FreeTypeFace();
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;

  // The face at `pixels`, or nullptr when declined.
  std::shared_ptr<FreeTypeSize> Size(int pixels);
  std::optional<int> Advance(FreeTypeSize& size, char32_t ch);
  std::uint16_t GlyphIndex(char32_t ch) const;
  std::string Table(const char* tag) const;
  int EmForCell(int cell) const;
  const std::string& Key() const { return key_; }

 private:
  FreeTypeFace(MatchedFace match, FT_FaceRec_* face);
  // Reads what every size shares; false when the face is declined.
  bool Accept(bool bold, bool italic);
  std::shared_ptr<FreeTypeSize> MakeSize(int pixels);
  void SetFaceSize(int pixels) const;  // under the lock

  const MatchedFace match_;
  FT_FaceRec_* const face_;
  const std::string key_;
  double design_cell_ = 0;                              // ascent + descent at 1000 pixels, unhinted
  std::array<std::uint16_t, kMeasuredSlots> glyphs_{};  // by measured slot; 0 when not measured
  mutable std::mutex lock_;
  mutable int face_pixels_ = 0;                         // the size FreeType's face is set to
  std::map<int, std::shared_ptr<FreeTypeSize>> sizes_;  // null when declined
};
