// The face Qt's font database would pick for a family and style, found through
// fontconfig as Qt finds it, and what Qt reads from fontconfig to set up its FreeType
// engine for one size of it.
//
// Qt resolves a family through fontconfig (the family fontconfig's best match names),
// then takes the face from its own database, which it fills from fontconfig's list of
// every font: where two files register the same family, foundry and style (two
// versions of one font installed side by side), the one listed last is the face, which
// need not be fontconfig's own best match. The answer here is that file, or nothing
// wherever Qt's choice could be another: a style Qt would pick differently, a family
// registered under several names or foundries, a family Qt would not take for Latin
// text.
//
// The configuration is whatever is current when asked (the program may make its own
// current at start-up, with the fonts a release carries), the one Qt's database reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct MatchedFace {
  std::string file;
  int index = 0;
  std::string family;        // the family Qt's database lists the face under
  bool fixed_pitch = false;  // as QFontInfo::fixedPitch says of the family
  // Those of the characters asked for that the face's character set holds, in order.
  std::vector<char32_t> characters;
};

// The face for family, bold or regular weight, italic or upright; nothing when Qt's
// choice is uncertain or fontconfig matches no scalable face.
std::optional<MatchedFace> MatchFace(const std::string& family, bool bold, bool italic,
                                     const std::vector<char32_t>& characters);

// What fontconfig says of one size of a face (Qt asks with the face's family, file,
// index and pixel size): whether to use FreeType's auto-hinter instead of the font's
// own instructions, and whether to draw anti-aliased (Qt hints for monochrome when not).
struct EngineSettings {
  bool autohint = false;
  bool antialias = true;
};
EngineSettings SettingsAt(const MatchedFace& face, int pixels);

// The identity of fontconfig's current configuration (another one may match
// differently), never the identity of another configuration made later.
const void* CurrentConfiguration();
