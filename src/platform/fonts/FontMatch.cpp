#include "platform/fonts/FontMatch.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>

namespace {

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

const FcChar8* Text(const std::string& text) { return reinterpret_cast<const FcChar8*>(text.c_str()); }

std::string String(const FcPattern* pattern, const char* object, int n = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch) return {};
  return reinterpret_cast<const char*>(value);
}

int Integer(const FcPattern* pattern, const char* object, int otherwise) {
  int value = otherwise;
  FcPatternGetInteger(pattern, object, 0, &value);
  return value;
}

// Qt compares family names without regard to case.
bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The configuration's best match for pattern, after its substitutions and the defaults,
// as FcFontMatch gives it.
Pattern Match(FcPattern* pattern) {
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  return Pattern(FcFontMatch(nullptr, pattern, &result));
}

// Qt's weight (QFont::Weight, 100 to 1000) for a fontconfig weight: piecewise linear
// between the names both share.
int QtWeight(int fc_weight) {
  struct Point {
    int fc, qt;
  };
  static constexpr Point kPoints[] = {
      {FC_WEIGHT_THIN, 100},   {FC_WEIGHT_ULTRALIGHT, 200}, {FC_WEIGHT_LIGHT, 300}, {FC_WEIGHT_NORMAL, 400},
      {FC_WEIGHT_MEDIUM, 500}, {FC_WEIGHT_DEMIBOLD, 600},   {FC_WEIGHT_BOLD, 700},  {FC_WEIGHT_ULTRABOLD, 800},
      {FC_WEIGHT_BLACK, 900},  {FC_WEIGHT_ULTRABLACK, 1000}};
  if (fc_weight <= kPoints[0].fc) return kPoints[0].qt;
  for (std::size_t i = 1; i < std::size(kPoints); ++i) {
    if (fc_weight <= kPoints[i].fc) {
      const Point& low = kPoints[i - 1];
      const Point& high = kPoints[i];
      return low.qt + (fc_weight - low.fc) * (high.qt - low.qt) / (high.fc - low.fc);
    }
  }
  return 1000;
}

// A font as Qt's database registers it: under its first family name, in a foundry, as
// a style with a name and a key (weight, slant, width).
struct Registered {
  const FcPattern* pattern;
  std::string foundry, style;
  int weight, slant, width, spacing;
  bool SameKey(const Registered& other) const {
    return weight == other.weight && slant == other.slant && width == other.width;
  }
};

Registered Register(const FcPattern* pattern) {
  const int slant = Integer(pattern, FC_SLANT, FC_SLANT_ROMAN);
  return {pattern,
          String(pattern, FC_FOUNDRY),
          String(pattern, FC_STYLE),
          QtWeight(Integer(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR)),
          slant == FC_SLANT_ITALIC    ? 1
          : slant == FC_SLANT_OBLIQUE ? 2
                                      : 0,
          Integer(pattern, FC_WIDTH, FC_WIDTH_NORMAL),
          Integer(pattern, FC_SPACING, FC_PROPORTIONAL)};
}

bool WritesLatin(const Registered& font) {
  FcLangSet* languages = nullptr;
  return FcPatternGetLangSet(font.pattern, FC_LANG, 0, &languages) == FcResultMatch &&
         FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("en")) != FcLangDifferentLang;
}

using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

// Every font, listed as Qt lists them to fill its database: the same properties give
// the same order.
FontSet ListAsQtDoes() {
  FcObjectSet* objects = FcObjectSetCreate();
  if (!objects) return nullptr;
  for (const char* object :
       {FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_FILE, FC_INDEX, FC_LANG, FC_CHARSET, FC_FOUNDRY,
        FC_SCALABLE, FC_PIXEL_SIZE, FC_WIDTH, FC_FAMILYLANG, FC_CAPABILITY})
    FcObjectSetAdd(objects, object);
  const Pattern all(FcPatternCreate());
  FontSet fonts(all ? FcFontList(nullptr, all.get(), objects) : nullptr);
  FcObjectSetDestroy(objects);
  return fonts;
}

// The fonts registered under `family`, in the order Qt registers them; nothing when a
// font names the family among other names (Qt registers those as aliases or
// subfamilies), or when `asked` is itself a registered name other than `family` (Qt
// would take that family directly).
std::optional<std::vector<Registered>> FamilyAsQtRegistersIt(const FcFontSet& fonts, const std::string& family,
                                                             const std::string& asked) {
  std::vector<Registered> registered;
  for (int i = 0; i < fonts.nfont; ++i) {
    const FcPattern* font = fonts.fonts[i];
    for (int n = 0;; ++n) {
      const std::string name = String(font, FC_FAMILY, n);
      if (name.empty()) break;
      const bool is_family = SameName(name, family);
      if ((is_family && n > 0) || (!is_family && SameName(name, asked))) return std::nullopt;
      if (is_family) registered.push_back(Register(font));
    }
  }
  return registered;
}

// The file Qt's database holds for `match`'s style of the family: the last font
// registered under its style name. Nothing when Qt's pick among the family's styles
// could be another style, or another foundry's.
const FcPattern* QtsFace(const std::vector<Registered>& family, const Registered& match) {
  const Registered* chosen = nullptr;
  for (const Registered& font : family) {
    // Qt files a font into an existing style by its name, or by its key when either has no name.
    const bool same_style =
        !font.style.empty() && !match.style.empty() ? font.style == match.style : font.SameKey(match);
    if (same_style) {
      if (font.foundry != match.foundry || !font.SameKey(match)) return nullptr;
      chosen = &font;
    } else if (font.SameKey(match) || (font.weight == match.weight && match.slant == 2 && font.slant == 1)) {
      return nullptr;  // another style Qt could take for the same request (an italic over this oblique)
    }
  }
  return chosen ? chosen->pattern : nullptr;
}

// Qt reads a family name as a list (split at commas, quotes and outer blanks taken off)
// and takes "[...]" for a foundry; fontconfig reads it as it is. An empty name is Qt's
// default family, not fontconfig's.
bool ReadAlike(const std::string& family) {
  return !family.empty() && family.find_first_of(",\"'[]") == std::string::npos &&
         !std::isspace(static_cast<unsigned char>(family.front())) &&
         !std::isspace(static_cast<unsigned char>(family.back()));
}

}  // namespace

const void* CurrentConfiguration() {
  FcInit();
  // Each configuration seen is held for the rest of the process, so that no later one
  // is made at the same address and taken for it.
  static auto* const lock = new std::mutex;
  static auto* const held = new std::set<FcConfig*>;
  FcConfig* const config = FcConfigReference(nullptr);
  const std::lock_guard<std::mutex> hold(*lock);
  if (config && !held->insert(config).second) FcConfigDestroy(config);
  return config;
}

std::optional<MatchedFace> MatchFace(const std::string& family, bool bold, bool italic,
                                     const std::vector<char32_t>& characters) {
  if (!ReadAlike(family)) return std::nullopt;
  FcInit();
  const Pattern pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, Text(family));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  const Pattern match = Match(pattern.get());
  if (!match) return std::nullopt;
  // Exactly the style asked for: where the family lacks it, Qt's choice of the nearest
  // and fontconfig's may differ.
  const Registered matched = Register(match.get());
  if (matched.weight != (bold ? 700 : 400) || (matched.slant != 0) != italic) return std::nullopt;

  MatchedFace face;
  face.family = String(match.get(), FC_FAMILY);
  const FontSet fonts = ListAsQtDoes();
  if (face.family.empty() || !fonts) return std::nullopt;
  const std::optional<std::vector<Registered>> registered = FamilyAsQtRegistersIt(*fonts, face.family, family);
  if (!registered || registered->empty()) return std::nullopt;
  const FcPattern* chosen = QtsFace(*registered, matched);
  FcBool scalable = FcFalse;
  if (!chosen || FcPatternGetBool(chosen, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return std::nullopt;

  face.file = String(chosen, FC_FILE);
  face.index = Integer(chosen, FC_INDEX, 0);
  // Qt keeps one fixed-pitch flag per family: the last font registered sets it.
  face.fixed_pitch = registered->back().spacing >= FC_MONO;
  // Qt measures a Latin letter in the family only when one of its fonts covers English;
  // in another family otherwise.
  if (std::none_of(registered->begin(), registered->end(), WritesLatin)) return std::nullopt;
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(chosen, FC_CHARSET, 0, &charset) == FcResultMatch) {
    for (const char32_t ch : characters)
      if (FcCharSetHasChar(charset, ch)) face.characters.push_back(ch);
  }
  if (face.file.empty()) return std::nullopt;
  return face;
}

EngineSettings SettingsAt(const MatchedFace& face, int pixels) {
  EngineSettings settings;
  const Pattern pattern(FcPatternCreate());
  if (!pattern) return settings;
  FcPatternAddString(pattern.get(), FC_FAMILY, Text(face.family));
  FcPatternAddString(pattern.get(), FC_FILE, Text(face.file));
  FcPatternAddInteger(pattern.get(), FC_INDEX, face.index);
  FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, pixels);
  const Pattern match = Match(pattern.get());
  if (!match) return settings;
  FcBool value = FcFalse;
  if (FcPatternGetBool(match.get(), FC_AUTOHINT, 0, &value) == FcResultMatch) settings.autohint = value;
  if (FcPatternGetBool(match.get(), FC_ANTIALIAS, 0, &value) == FcResultMatch) settings.antialias = value;
  return settings;
}
