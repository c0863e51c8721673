/*
 * Decides from a font's GDEF, GSUB and GPOS bytes whether shaping a sorted set of glyph ids could
 * change a glyph or an advance. ShapingMayChange tries the GDEF mark check first, then GSUB, then
 * GPOS. For GSUB and GPOS, LatinFeatures picks the feature indices that Latin or default-script
 * text can reach. LookupsMayFire then drops opt-in features, collects their lookups once each, and
 * asks every subtable through SubstitutionMayFire or PositioningMayFire whether the glyphs can
 * meet its coverage or context. Every read goes through Reader, which throws Malformed past a
 * table's end, and ShapingMayChange turns that into true.
 */
#include "platform/fonts/ShapingCheck.h"

#include <algorithm>
#include <string_view>

namespace {

// A table read past its end: the check answers "may change".
struct Malformed {};

// Reads big-endian fields at byte offsets within one table. Each read checks bounds first, so one
// bad offset anywhere in the walk ends the whole check through Malformed rather than reading
// outside data_.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  std::uint16_t U16(std::size_t at) const {
    if (at + 2 > data_.size()) throw Malformed{};
    return static_cast<std::uint16_t>(static_cast<unsigned char>(data_[at]) << 8 |
                                      static_cast<unsigned char>(data_[at + 1]));
  }
  // Two checked 16-bit reads, the high half first: bytes 00 01 00 02 give 0x00010002.
  std::uint32_t U32(std::size_t at) const { return std::uint32_t{U16(at)} << 16 | U16(at + 2); }
  std::string_view Tag(std::size_t at) const {
    if (at + 4 > data_.size()) throw Malformed{};
    return data_.substr(at, 4);
  }

 private:
  std::string_view data_;
};

// glyphs must be sorted ascending, as ShapingMayChange's contract and ClassesOf's sort provide,
// for the binary search to find members.
bool Has(const std::vector<std::uint16_t>& glyphs, std::uint16_t glyph) {
  return std::binary_search(glyphs.begin(), glyphs.end(), glyph);
}

// The glyphs a coverage table lists, in coverage order.
std::vector<std::uint16_t> CoverageGlyphs(const Reader& table, std::size_t at) {
  std::vector<std::uint16_t> covered;
  // Format 1 lists glyph ids. Format 2 lists 6-byte ranges (start, end, start index), of which
  // only start and end are read. Any other format counts as unreadable.
  const std::uint16_t format = table.U16(at), count = table.U16(at + 2);
  if (format == 1) {
    for (std::size_t i = 0; i < count; ++i) covered.push_back(table.U16(at + 4 + 2 * i));
  } else if (format == 2) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t range = at + 4 + 6 * i;
      // glyph is unsigned and wider than 16 bits, so an end of 0xFFFF still stops the loop at
      // 0x10000. A range whose start exceeds its end adds nothing.
      for (unsigned glyph = table.U16(range); glyph <= table.U16(range + 2); ++glyph)
        covered.push_back(static_cast<std::uint16_t>(glyph));
    }
  } else {
    throw Malformed{};
  }
  return covered;
}

// True when at least one covered glyph is in the text; an empty coverage gives false.
bool CoverageMeets(const Reader& table, std::size_t at, const std::vector<std::uint16_t>& glyphs) {
  const std::vector<std::uint16_t> covered = CoverageGlyphs(table, at);
  return std::any_of(covered.begin(), covered.end(), [&](std::uint16_t g) { return Has(glyphs, g); });
}

// Features HarfBuzz applies only when asked: their lookups never run on plain text.
bool OptInFeature(std::string_view tag) {
  static constexpr std::string_view kOptIn[] = {
      "aalt", "afrc", "c2pc", "c2sc", "case", "dlig", "expt", "fwid", "halt", "hist", "hlig", "hwid", "ital", "lnum",
      "nalt", "onum", "ordn", "ornm", "palt", "pcap", "pnum", "pwid", "qwid", "salt", "sinf", "smcp", "smpl", "subs",
      "sups", "swsh", "titl", "tnum", "trad", "twid", "unic", "vert", "vhal", "vkrn", "vpal", "vrt2", "zero"};
  // Tags reach here from Reader::Tag and are always four bytes, so tag[2] below is in range.
  if (std::find(std::begin(kOptIn), std::end(kOptIn), tag) != std::end(kOptIn)) return true;
  // Stylistic sets and character variants.
  return (tag.substr(0, 2) == "ss" || tag.substr(0, 2) == "cv") && tag[2] >= '0' && tag[2] <= '9';
}

// The class a class definition table gives glyph (0 when it names it not).
std::uint16_t ClassOf(const Reader& table, std::size_t at, std::uint16_t glyph) {
  // Format 1 maps glyphs start to start + count - 1 through an array: with start 10 and count 3,
  // glyph 12 reads the third value and glyph 13 gets 0. Format 2 scans the ranges in order and
  // takes the first that holds the glyph.
  const std::uint16_t format = table.U16(at);
  if (format == 1) {
    const unsigned start = table.U16(at + 2), count = table.U16(at + 4);
    return glyph >= start && glyph - start < count ? table.U16(at + 6 + 2 * (glyph - start)) : 0;
  }
  if (format != 2) throw Malformed{};
  const std::uint16_t ranges = table.U16(at + 2);
  for (std::size_t r = 0; r < ranges; ++r) {
    const std::size_t range = at + 4 + 6 * r;
    if (glyph >= table.U16(range) && glyph <= table.U16(range + 2)) return table.U16(range + 4);
  }
  return 0;
}

// Sorted and without repeats so Has can search it: glyphs of classes 2, 0, 2 give {0, 2}.
std::vector<std::uint16_t> ClassesOf(const Reader& table, std::size_t at, const std::vector<std::uint16_t>& glyphs) {
  std::vector<std::uint16_t> classes;
  for (const std::uint16_t glyph : glyphs) classes.push_back(ClassOf(table, at, glyph));
  std::sort(classes.begin(), classes.end());
  classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
  return classes;
}

// A contextual rule runs only where the text can supply every glyph it names (format
// 1), a glyph of every class it names (format 2) or of every coverage it lists (format
// 3), before, in and after the input.
bool ContextMayFire(const Reader& table, std::size_t at, bool chained, const std::vector<std::uint16_t>& glyphs) {
  // Format 3 names one coverage per position. Chained tables hold backtrack, input and lookahead
  // count-and-offset arrays back to back. Plain ones hold a glyph count, a lookup count, then the
  // input offsets from at + 6. Every coverage must share a glyph with the text, so a rule with no
  // coverages passes.
  const std::uint16_t format = table.U16(at);
  if (format == 3) {
    std::vector<std::size_t> coverages;
    if (chained) {
      std::size_t field = at + 2;
      for (int sequence = 0; sequence < 3; ++sequence) {  // backtrack, input, lookahead
        const std::uint16_t count = table.U16(field);
        // Coverage offsets are relative to the subtable start at.
        for (std::size_t i = 0; i < count; ++i) coverages.push_back(at + table.U16(field + 2 + 2 * i));
        field += 2 + 2 * std::size_t{count};
      }
    } else {
      const std::uint16_t count = table.U16(at + 2);
      for (std::size_t i = 0; i < count; ++i) coverages.push_back(at + table.U16(at + 6 + 2 * i));
    }
    return std::all_of(coverages.begin(), coverages.end(),
                       [&](std::size_t coverage) { return CoverageMeets(table, coverage, glyphs); });
  }
  if (format != 1 && format != 2) throw Malformed{};

  // What the text supplies for the backtrack, input and lookahead sequences: glyphs, or
  // the classes its glyphs have in each sequence's class definition.
  std::vector<std::uint16_t> supplied[3] = {glyphs, glyphs, glyphs};
  // Format 1 keeps the rule-set count at at + 4 and the set offsets from at + 6. Format 2 moves
  // both past its class definition offsets.
  std::size_t sets = at + 6, input_classes = 0;  // the offsets of the rule sets; 0: no classes
  if (format == 2) {
    const std::size_t parts = chained ? 3 : 1;
    for (std::size_t part = 0; part < parts; ++part) {
      const std::uint16_t offset = table.U16(at + 4 + 2 * part);
      // A null class definition offset puts every glyph in class 0, so the text supplies only
      // class 0. Plain format 2 has a single class definition, the input one, in slot 1.
      supplied[chained ? part : 1] = offset ? ClassesOf(table, at + offset, glyphs) : std::vector<std::uint16_t>{0};
    }
    const std::uint16_t classes = table.U16(at + (chained ? 6 : 4));
    input_classes = classes ? at + classes : 0;
    sets = at + (chained ? 12 : 8);
    // The plain rules below read only slot 1; the copies just fill the other slots.
    if (!chained) supplied[0] = supplied[2] = supplied[1];
  }
  // Reads a count and that many ids at field, checks each against supplied[part], and sets next to
  // the byte after the array. skip leaves out leading entries the count includes but the array
  // omits. For example, an input count of 3 with skip 1 checks 2 ids and sets next to field + 6; a
  // count of 0 moves next just past the count.
  const auto sequence_met = [&](std::size_t field, int part, std::size_t skip, std::size_t& next) {
    const std::uint16_t count = table.U16(field);
    bool met = true;
    for (std::size_t i = skip; i < count; ++i) met = met && Has(supplied[part], table.U16(field + 2 + 2 * (i - skip)));
    next = field + 2 + 2 * (count - std::min<std::size_t>(count, skip));
    return met;
  };
  // In both formats the rule-set count sits right before the set offsets.
  const std::uint16_t set_count = table.U16(sets - 2);
  const std::vector<std::uint16_t> firsts = CoverageGlyphs(table, at + table.U16(at + 2));
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    if (!Has(glyphs, firsts[i])) continue;
    // Format 1 picks the rule set by coverage index, format 2 by the first glyph's input class
    // (class 0 without an input class definition). An index past the set count or a null offset
    // means no rules start with that glyph.
    const std::size_t index = format == 1 ? i : input_classes ? ClassOf(table, input_classes, firsts[i]) : 0;
    if (index >= set_count || table.U16(sets + 2 * index) == 0) continue;
    const std::size_t set = at + table.U16(sets + 2 * index);
    const std::uint16_t rules = table.U16(set);
    for (std::size_t r = 0; r < rules; ++r) {
      std::size_t field = set + table.U16(set + 2 + 2 * r), next = 0;
      if (chained) {
        // Backtrack and input are always evaluated because each call also advances next to the
        // following array; only the lookahead call may be skipped.
        const bool backtrack = sequence_met(field, 0, 0, next);
        const bool input = sequence_met(next, 1, 1, next);
        if (backtrack && input && sequence_met(next, 2, 0, next)) return true;
      } else {
        // glyphCount, then the lookup count, then the input past the first glyph.
        const std::uint16_t count = table.U16(field);
        bool met = true;
        // The first input glyph was matched through coverage, so the listed entries begin with the
        // second.
        for (std::size_t g = 1; g < count; ++g) met = met && Has(supplied[1], table.U16(field + 4 + 2 * (g - 1)));
        if (met) return true;
      }
    }
  }
  return false;
}

// A ligature forms only where its first glyph and every component are in the text.
bool LigatureMayForm(const Reader& table, std::size_t at, const std::vector<std::uint16_t>& glyphs) {
  // Ligature substitution: coverage offset at at + 2, set count at at + 4, set offsets from at +
  // 6, one set per covered glyph in coverage order.
  const std::vector<std::uint16_t> firsts = CoverageGlyphs(table, at + table.U16(at + 2));
  const std::uint16_t set_count = table.U16(at + 4);
  for (std::size_t i = 0; i < firsts.size() && i < set_count; ++i) {
    if (!Has(glyphs, firsts[i])) continue;
    const std::size_t set = at + table.U16(at + 6 + 2 * i);
    const std::uint16_t ligatures = table.U16(set);
    for (std::size_t l = 0; l < ligatures; ++l) {
      const std::size_t ligature = set + table.U16(set + 2 + 2 * l);
      // A ligature holds its output glyph, then a component count that includes the first glyph,
      // then the other components from ligature + 4. A count of 1 forms whenever the first glyph
      // is present.
      const std::uint16_t components = table.U16(ligature + 2);
      bool all = true;
      for (std::size_t c = 1; c < components && all; ++c) all = Has(glyphs, table.U16(ligature + 2 + 2 * c));
      if (all) return true;
    }
  }
  return false;
}

// Types outside 4 to 7 are judged by the coverage at at + 2 alone, so a covered glyph counts as
// may fire even if the rest of the pattern cannot appear.
bool SubstitutionMayFire(const Reader& table, unsigned type, std::size_t at, const std::vector<std::uint16_t>& glyphs) {
  switch (type) {
    case 4:
      return LigatureMayForm(table, at, glyphs);
    case 5:
      return ContextMayFire(table, at, false, glyphs);
    case 6:
      return ContextMayFire(table, at, true, glyphs);
    case 7:
      // An extension subtable holds the real type at at + 2 and a 32-bit offset at at + 4,
      // relative to itself. The recursive call dispatches on that type.
      return SubstitutionMayFire(table, table.U16(at + 2), at + table.U32(at + 4), glyphs);
    default:
      return CoverageMeets(table, at + table.U16(at + 2), glyphs);  // single, multiple, alternate, reverse
  }
}

bool PositioningMayFire(const Reader& table, unsigned type, std::size_t at, const std::vector<std::uint16_t>& glyphs) {
  switch (type) {
    case 4:
    case 5:
    case 6:  // mark attachment moves only the marks its first coverage lists
      return CoverageMeets(table, at + table.U16(at + 2), glyphs);
    case 7:
      return ContextMayFire(table, at, false, glyphs);
    case 8:
      return ContextMayFire(table, at, true, glyphs);
    case 9:
      // Same extension layout as in GSUB, with the real type at at + 2 and a 32-bit offset at at +
      // 4.
      return PositioningMayFire(table, table.U16(at + 2), at + table.U32(at + 4), glyphs);
    default:
      return CoverageMeets(table, at + table.U16(at + 2), glyphs);  // single, pair, cursive
  }
}

// The features a text of Latin letters and common signs can get: those of the language
// systems of the Latin script and of the default script (HarfBuzz falls back to it),
// whatever the language. Every feature when the table has neither script.
std::vector<std::uint16_t> LatinFeatures(const Reader& table) {
  // The script list offset is at byte 4 of the GSUB/GPOS header, the feature list at 6 and the
  // lookup list at 8.
  const std::size_t scripts = table.U16(4);
  std::vector<std::uint16_t> features;
  bool found = false;
  const std::uint16_t script_count = table.U16(scripts);
  for (std::size_t s = 0; s < script_count; ++s) {
    const std::size_t record = scripts + 2 + 6 * s;
    const std::string_view tag = table.Tag(record);
    if (tag != "latn" && tag != "DFLT" && tag != "dflt") continue;
    found = true;
    const std::size_t script = scripts + table.U16(record + 4);
    std::vector<std::size_t> systems;
    // A nonzero first field is the default language system. Language records of six bytes follow
    // from script + 4, with the offset in their last two bytes.
    if (table.U16(script) != 0) systems.push_back(script + table.U16(script));
    const std::uint16_t system_count = table.U16(script + 2);
    for (std::size_t l = 0; l < system_count; ++l) systems.push_back(script + table.U16(script + 4 + 6 * l + 4));
    for (const std::size_t system : systems) {
      const std::uint16_t required = table.U16(system + 2), count = table.U16(system + 4);
      // 0xFFFF means no required feature. Indices may repeat across systems; only the lookups are
      // deduplicated later.
      if (required != 0xFFFF) features.push_back(required);
      for (std::size_t i = 0; i < count; ++i) features.push_back(table.U16(system + 6 + 2 * i));
    }
  }
  if (!found) {
    // The feature list's count, read through the offset at byte 6: every index below it is taken.
    const std::uint16_t all = table.U16(table.U16(6));
    for (std::uint16_t f = 0; f < all; ++f) features.push_back(f);
  }
  return features;
}

// The lookups of a GSUB or GPOS table that default features of Latin text name: may any
// of them fire?
bool LookupsMayFire(std::string_view data, bool positioning, const std::vector<std::uint16_t>& glyphs) {
  // An empty table gives false without any read.
  if (data.empty()) return false;
  const Reader table(data);
  const std::size_t features = table.U16(6), lookups = table.U16(8);
  std::vector<std::uint16_t> applied;
  const std::uint16_t feature_count = table.U16(features);
  for (const std::uint16_t f : LatinFeatures(table)) {
    // A feature index past the list's count makes the table unreadable instead of being skipped.
    if (f >= feature_count) throw Malformed{};
    const std::size_t record = features + 2 + 6 * std::size_t{f};
    if (OptInFeature(table.Tag(record))) continue;
    const std::size_t feature = features + table.U16(record + 4);
    const std::uint16_t count = table.U16(feature + 2);
    for (std::size_t i = 0; i < count; ++i) applied.push_back(table.U16(feature + 4 + 2 * i));
  }
  // Deduplicated so a lookup shared by several features is checked once.
  std::sort(applied.begin(), applied.end());
  applied.erase(std::unique(applied.begin(), applied.end()), applied.end());
  for (const std::uint16_t index : applied) {
    if (index >= table.U16(lookups)) throw Malformed{};
    const std::size_t lookup = lookups + table.U16(lookups + 2 + 2 * std::size_t{index});
    // Lookup layout: type, flag, subtable count at lookup + 4, then 16-bit subtable offsets
    // relative to the lookup.
    const unsigned type = table.U16(lookup);
    const std::uint16_t subtables = table.U16(lookup + 4);
    for (std::size_t s = 0; s < subtables; ++s) {
      const std::size_t at = lookup + table.U16(lookup + 6 + 2 * s);
      // The first subtable that may fire settles the answer, and lookups after it are not read.
      if (positioning ? PositioningMayFire(table, type, at, glyphs) : SubstitutionMayFire(table, type, at, glyphs))
        return true;
    }
  }
  return false;
}

// HarfBuzz zeroes the advance of a glyph that GDEF classes as a mark (class 3).
bool AnyMark(std::string_view data, const std::vector<std::uint16_t>& glyphs) {
  if (data.empty()) return false;
  const Reader table(data);
  // Byte 4 of GDEF holds the glyph class definition offset; with 0 there, no glyph is classed as a
  // mark.
  const std::size_t classes = table.U16(4);
  if (classes == 0) return false;
  const std::uint16_t format = table.U16(classes);
  if (format == 1) {
    const unsigned start = table.U16(classes + 2), count = table.U16(classes + 4);
    for (std::uint16_t glyph : glyphs)
      if (glyph >= start && glyph - start < count && table.U16(classes + 6 + 2 * (glyph - start)) == 3) return true;
    return false;
  }
  if (format != 2) throw Malformed{};
  const std::uint16_t ranges = table.U16(classes + 2);
  for (std::size_t r = 0; r < ranges; ++r) {
    const std::size_t range = classes + 4 + 6 * r;
    if (table.U16(range + 4) != 3) continue;
    const std::uint16_t first = table.U16(range), last = table.U16(range + 2);
    // glyphs is sorted, so the first text glyph not below first lies in the range exactly when it
    // is at most last. For example, glyphs {5, 20} and a class-3 range 10 to 15 find 20, which is
    // past 15, so there is no mark there.
    const auto from = std::lower_bound(glyphs.begin(), glyphs.end(), first);
    if (from != glyphs.end() && *from <= last) return true;
  }
  return false;
}

}  // namespace

// A kern table answers before any table is read, and the first true check ends the call. Only
// Malformed is caught; other exceptions reach the caller.
bool ShapingMayChange(const LayoutTables& tables, const std::vector<std::uint16_t>& glyphs) {
  if (tables.has_kern) return true;
  try {
    return AnyMark(tables.gdef, glyphs) || LookupsMayFire(tables.gsub, false, glyphs) ||
           LookupsMayFire(tables.gpos, true, glyphs);
  } catch (const Malformed&) {
    return true;
  }
}
