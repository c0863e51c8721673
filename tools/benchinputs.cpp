// kestrin-benchinputs: writes the inputs the benchmarks measure on, the same bytes on
// every machine (its own random numbers from a fixed seed, no fonts, no other tools).
//
//   kestrin-benchinputs OUTDIR
//   kestrin-benchinputs --report LINES FILE
//
//   The second form writes one report of LINES lines to FILE, the same kind as
//   text/large.txt and drawn from the same seed (so its first 200,000 lines are that
//   report's lines): the input of the benchmarks of reports larger than the usual ones.
//
//   OUTDIR/text/small.txt   a 2,000-line report in code page 437, CR LF line ends
//   OUTDIR/text/large.txt   the same kind, 200,000 lines
//       A form-feed line every 55-65 lines; box-drawn page headers, tab-separated
//       table rows, log lines with long messages that wrap, prose lines of 100-300
//       characters, unbroken tokens longer than a line, German and French words with
//       code page 437 letters, shading characters, empty lines.
//   OUTDIR/pages/<kind>/pNN.pbm   one-bit pages (raw PBM), turned into raster jobs with
//                                 kestrin-rasterenc:
//       a4-600            ten A4 document pages at 600 dpi (4960 x 7016): letterhead,
//                         reverse-video title bar, 1-D and 2-D codes, a ruled table,
//                         body text (glyph-like marks where letters would be), footer
//       a4-300            the same at 300 dpi (2480 x 3508)
//       a4-600-halftone   three A4 600 dpi pages of ordered-dithered photographs
//       a4-600-random     two A4 600 dpi pages of random pixels (incompressible)
//       label-300         ten 4 x 2.67 inch labels at 300 dpi (1200 x 800)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Random numbers from std::mt19937, whose sequence the standard fixes; the ranges are
// worked out here (the standard's distributions differ between libraries).
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  // An integer from low to high, both included.
  int Between(int low, int high) {
    return low + static_cast<int>(engine_() % static_cast<std::uint32_t>(high - low + 1));
  }
  bool Chance(int percent) { return Between(0, 99) < percent; }
  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Between(0, static_cast<int>(items.size()) - 1))];
  }

 private:
  std::mt19937 engine_;
};

// ---- the text report ----

// UTF-8 text of this file to code page 437 (the few letters, box drawing and shading
// characters the report uses).
std::string Cp437(const std::string& utf8) {
  static const std::vector<std::pair<std::string, char>> kLetters = {
      {"ä", '\x84'}, {"ö", '\x94'}, {"ü", '\x81'}, {"Ä", '\x8E'}, {"Ö", '\x99'}, {"Ü", '\x9A'},
      {"ß", '\xE1'}, {"é", '\x82'}, {"è", '\x8A'}, {"à", '\x85'}, {"ç", '\x87'}, {"ï", '\x8B'},
      {"±", '\xF1'}, {"µ", '\xE6'}, {"½", '\xAB'}, {"°", '\xF8'}, {"²", '\xFD'}, {"φ", '\xED'},
      {"╔", '\xC9'}, {"═", '\xCD'}, {"╗", '\xBB'}, {"║", '\xBA'}, {"╚", '\xC8'}, {"╝", '\xBC'},
      {"─", '\xC4'}, {"░", '\xB0'}, {"▒", '\xB1'}, {"▓", '\xB2'}, {"█", '\xDB'}};
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    bool replaced = false;
    for (const auto& [letter, code] : kLetters) {
      if (utf8.compare(i, letter.size(), letter) == 0) {
        out += code;
        i += letter.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += utf8[i++];
  }
  return out;
}

const std::vector<std::string> kWords = {
    "Lieferung", "Auftrag", "Rechnung", "Kunde", "Artikel", "Menge", "Preis", "Summe", "Lager", "Filiale",
    "Bestand", "Zahlung", "offen", "geprüft", "übertragen", "Rückstand", "Größe", "Maße", "Gewicht",
    "Straße", "München", "Köln", "Düsseldorf", "Nürnberg", "Zürich", "café", "élève", "naïve", "déjà",
    "über", "für", "Prüfung", "Bestätigung", "Änderung", "Übersicht", "Ölpreis", "Kühlung", "Bäckerei",
    "order", "invoice", "customer", "shipment", "pallet", "warehouse", "batch", "queue", "printer",
    "spool", "job", "page", "status", "pending", "complete", "failed", "retry", "timeout", "report",
    "the", "of", "and", "to", "in", "for", "with", "on", "at", "by", "from", "is", "was", "this",
    "account", "balance", "transfer", "reference", "number", "date", "amount", "tax", "net", "gross"};
const std::vector<std::string> kItems = {
    "Schraube M8x40 verzinkt", "Mutter M8 DIN 934", "Unterlegscheibe 8,4", "Dübel 10x50",
    "Kabelbinder 200 mm", "Isolierband grün/gelb", "Lötzinn φ1,0 mm", "Gehäuse 120x80x55",
    "Sicherung 10 A träge", "Relais 24 V Wechsler", "Klemme 2,5 mm²", "Glühlampe 12 V/5 W",
    "Flansch DN 50", "Dichtung φ 48 x 3", "Kugellager 6204-2RS"};
const std::vector<std::string> kLevels = {"INFO ", "INFO ", "INFO ", "DEBUG", "WARN ", "ERROR"};
const std::vector<std::string> kThreads = {"main", "spool-1", "spool-2", "io", "net-3", "db-pool-7"};
const std::vector<std::string> kCities = {"Köln", "Nürnberg", "Zürich", "Düsseldorf"};

std::string Format(const char* format, auto... values) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

class ReportWriter {
 public:
  explicit ReportWriter(std::uint32_t seed) : random_(seed) {}

  // `count` lines, form-feed lines included, each ended by CR LF.
  std::string Lines(int count) {
    std::vector<std::string> lines;
    while (static_cast<int>(lines.size()) < count) {
      const std::vector<std::string> page = Page(random_.Between(55, 65));
      lines.insert(lines.end(), page.begin(), page.end());
      lines.push_back("\f");
    }
    lines.resize(static_cast<std::size_t>(count));
    std::string text;
    for (const std::string& line : lines) text += Cp437(line) + "\r\n";
    return text;
  }

 private:
  std::vector<std::string> Page(int count) {
    std::vector<std::string> lines = Header();
    while (static_cast<int>(lines.size()) < count) {
      const int kind = random_.Between(0, 99);
      lines.push_back(kind < 45 ? LogLine() : kind < 80 ? TableRow() : Other());
    }
    lines.resize(static_cast<std::size_t>(count));
    return lines;
  }

  std::vector<std::string> Header() {
    ++page_;
    std::string title = " Lagerbestand Filiale " + random_.Pick(kCities) + " - Seite " + std::to_string(page_) + " ";
    const std::size_t width = Cp437(title).size();
    if (width < 76) title += std::string(76 - width, ' ');
    return {"╔" + Repeat("═", 76) + "╗", "║" + title + "║", "╚" + Repeat("═", 76) + "╝",
            "Art.-Nr.\tBezeichnung\t\tMenge\t   Preis DM\t     Summe DM", Repeat("─", 78)};
  }

  std::string Words(int characters) {
    std::string out;
    while (static_cast<int>(out.size()) < characters) {
      std::string word = random_.Pick(kWords);
      if (random_.Chance(8) && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
      if (random_.Chance(6)) word += ",";
      out += (out.empty() ? "" : " ") + word;
    }
    return out + ".";
  }

  std::string LogLine() {
    clock_ms_ += random_.Between(1, 4000);
    const long long seconds = clock_ms_ / 1000;
    std::string line = Format("2024-%02lld-%02lld %02lld:%02lld:%02lld.%03lld %s [%s] ", seconds / 86400 % 12 + 1,
                              seconds / 86400 % 28 + 1, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60,
                              clock_ms_ % 1000, random_.Pick(kLevels).c_str(), random_.Pick(kThreads).c_str());
    switch (random_.Between(0, 3)) {
      case 0: line += Format("Job %d accepted from terminal T%02d (%d bytes)", random_.Between(100000, 999999),
                             random_.Between(1, 40), random_.Between(100, 99999)); break;
      case 1: line += Format("Auftrag %d gedruckt, %d Seite(n), Dauer %d ms", random_.Between(100000, 999999),
                             random_.Between(1, 12), random_.Between(1, 4095)); break;
      case 2: line += Format("Warteschlange: %d Aufträge, ältester seit %d ms", random_.Between(1, 40),
                             random_.Between(1, 4095)); break;
      default: line += Format("Temperatur Kühlraum %d: %d,%03d °C", random_.Between(1, 40), random_.Between(1, 12),
                              random_.Between(0, 999)); break;
    }
    if (random_.Chance(25)) line += " - " + Words(random_.Between(30, 140));  // wraps
    return line;
  }

  std::string TableRow() {
    const int quantity = random_.Between(1, 2500), price = random_.Between(5, 250000);
    const long long total = static_cast<long long>(quantity) * price;
    return Format("%d\t%s\t%5d\t%8d,%02d\t%10lld,%02lld", random_.Between(10000, 99999),
                  random_.Pick(kItems).c_str(), quantity, price / 100, price % 100, total / 100, total % 100);
  }

  std::string Other() {
    const int kind = random_.Between(0, 99);
    if (kind < 35) return Words(random_.Between(100, 300));  // long prose that wraps
    if (kind < 45) {  // one token longer than a line
      std::string path = "Pfad: ";
      for (int i = random_.Between(17, 27); i > 0; --i) path += Format("x%04x/", random_.Between(0, 65535));
      return path;
    }
    if (kind < 60) return "";
    if (kind < 75) {
      static const std::vector<std::string> kShades = {"░", "▒", "▓", "█"};
      return "    " + random_.Pick(kWords) + "\t" + random_.Pick(kWords) + "\t" +
             Repeat(random_.Pick(kShades), random_.Between(1, 30));
    }
    if (kind < 85)
      return Format("Zwischensumme:\t\t\t\t%12d,%02d DM  (±%d%%, µ=%d, ½ Stück)", random_.Between(0, 99999999),
                    random_.Between(0, 99), random_.Between(1, 9), random_.Between(1, 99));
    return Repeat("─", random_.Between(10, 78));
  }

  static std::string Repeat(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
  }

  Random random_;
  int page_ = 0;
  long long clock_ms_ = 1'700'000'000'000;
};

// ---- one-bit pages ----

class Page {
 public:
  Page(int width, int height, int dpi)
      : width_(width), height_(height), dpi_(dpi), row_bytes_((static_cast<std::size_t>(width) + 7) / 8),
        bits_(row_bytes_ * static_cast<std::size_t>(height), 0) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Px(double inches) const { return static_cast<int>(std::lround(inches * dpi_)); }
  int Pt(double points) const { return std::max(1, static_cast<int>(std::lround(points * dpi_ / 72.0))); }

  void Set(int x, int y, bool black) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t& byte = bits_[static_cast<std::size_t>(y) * row_bytes_ + static_cast<std::size_t>(x) / 8];
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    byte = black ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
  }

  // The rectangle from (x0, y0) to (x1, y1), both corners included.
  void Fill(int x0, int y0, int x1, int y1, bool black = true) {
    for (int y = std::max(0, y0); y <= std::min(height_ - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(width_ - 1, x1); ++x) Set(x, y, black);
  }
  void Frame(int x0, int y0, int x1, int y1, int thickness) {
    Fill(x0, y0, x1, y0 + thickness - 1);
    Fill(x0, y1 - thickness + 1, x1, y1);
    Fill(x0, y0, x0 + thickness - 1, y1);
    Fill(x1 - thickness + 1, y0, x1, y1);
  }

  // Text at `points` size from (x, baseline): every letter a few strokes of its own
  // (the same letter always the same marks), so lines look and compress like print.
  void Text(int x, int baseline, const std::string& text, double points, bool black = true) {
    const int height = Pt(points * 0.7), advance = Pt(points * 0.6), stroke = std::max(1, Pt(points * 0.08));
    for (const unsigned char c : text) {
      if (c != ' ') Letter(x, baseline - height, advance - stroke, height, stroke, c, black);
      x += advance;
    }
  }

  // A 1-D barcode of `bars` bars and spaces of one to four modules; returns its right edge.
  int Barcode(Random& random, int x, int y, int module, int height, int bars) {
    for (int i = 0; i < 2 * bars; ++i) {
      const int width = random.Between(1, 4) * module;
      if (i % 2 == 0) Fill(x, y, x + width - 1, y + height - 1);
      x += width;
    }
    return x;
  }

  // A 2-D code of n x n modules: three finder squares and random modules.
  void Code2d(Random& random, int x, int y, int module, int n = 29) {
    for (int row = 0; row < n; ++row)
      for (int column = 0; column < n; ++column) {
        const bool finder = (row < 8 && column < 8) || (row < 8 && column >= n - 8) || (row >= n - 8 && column < 8);
        if (!finder && random.Chance(50))
          Fill(x + column * module, y + row * module, x + (column + 1) * module - 1, y + (row + 1) * module - 1);
      }
    for (const auto& [fx, fy] : {std::pair{x, y}, {x + (n - 7) * module, y}, {x, y + (n - 7) * module}}) {
      Fill(fx, fy, fx + 7 * module - 1, fy + 7 * module - 1);
      Fill(fx + module, fy + module, fx + 6 * module - 1, fy + 6 * module - 1, false);
      Fill(fx + 2 * module, fy + 2 * module, fx + 5 * module - 1, fy + 5 * module - 1);
    }
  }

  void Save(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary);
    out << "P4\n" << width_ << " " << height_ << "\n";
    out.write(reinterpret_cast<const char*>(bits_.data()), static_cast<std::streamsize>(bits_.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
  }

 private:
  // Up to four strokes chosen by the letter's code: stems, bars and a dot.
  void Letter(int x, int y, int width, int height, int stroke, unsigned char c, bool black) {
    const unsigned shape = (c * 2654435761u) >> 24;
    const int middle = x + (width - stroke) / 2;
    if (shape & 1) Fill(x, y, x + stroke - 1, y + height - 1, black);                    // left stem
    if (shape & 2) Fill(x + width - stroke, y, x + width - 1, y + height - 1, black);    // right stem
    if (shape & 4) Fill(x, y, x + width - 1, y + stroke - 1, black);                     // top bar
    if (shape & 8) Fill(x, y + height - stroke, x + width - 1, y + height - 1, black);   // bottom bar
    if (shape & 16) Fill(x, y + height / 2, x + width - 1, y + height / 2 + stroke - 1, black);  // middle bar
    if ((shape & 31) == 0) Fill(middle, y, middle + stroke - 1, y + height - 1, black);   // a stem at least
  }

  int width_, height_, dpi_;
  std::size_t row_bytes_;
  std::vector<std::uint8_t> bits_;
};

const std::vector<std::string> kNames = {"Müller GmbH", "Schäfer & Söhne KG", "Becker Logistik AG", "Weiß Elektro",
                                          "Größler Werkzeuge", "Hoffmann Metallbau"};
const std::vector<std::string> kStreets = {"Hauptstraße", "Bahnhofstraße", "Am Markt", "Industriestraße",
                                            "Lindenweg", "Schillerplatz"};
const std::vector<std::string> kPlaces = {"50667 Köln", "90402 Nürnberg", "8001 Zürich", "40213 Düsseldorf",
                                           "80331 München", "20095 Hamburg"};

std::string Sentence(Random& random, int characters) {
  std::string out;
  while (static_cast<int>(out.size()) < characters) out += (out.empty() ? "" : " ") + random.Pick(kWords);
  return out.substr(0, static_cast<std::size_t>(characters));
}

// A delivery note on A4: letterhead, codes, title bar, address, table, body, footer.
Page DocumentPage(int dpi, int index) {
  Random random(static_cast<std::uint32_t>(dpi * 1000 + index));
  Page page(dpi == 600 ? 4960 : 2480, dpi == 600 ? 7016 : 3508, dpi);
  const int left = page.Px(0.8), right = page.Width() - page.Px(0.8);
  int y = page.Px(0.9);
  page.Fill(left, y, left + page.Px(0.55), y + page.Px(0.55));
  page.Fill(left + page.Px(0.12), y + page.Px(0.12), left + page.Px(0.43), y + page.Px(0.43), false);
  page.Text(left + page.Px(0.7), y + page.Px(0.35), random.Pick(kNames), 18);
  page.Text(left + page.Px(0.7), y + page.Px(0.55), random.Pick(kStreets) + ", " + random.Pick(kPlaces), 9);
  page.Barcode(random, right - page.Px(3.1), y, std::max(1, page.Px(0.01)), page.Px(0.6), 34);
  y += page.Px(1.1);
  page.Fill(left, y, right, y + page.Pt(1.5) - 1);
  y += page.Px(0.25);
  page.Fill(left, y, right, y + page.Px(0.4));
  page.Text(left + page.Px(0.15), y + page.Px(0.29), "LIEFERSCHEIN  Nr. " + std::to_string(random.Between(100000, 999999)) +
                                                      "   Seite " + std::to_string(index), 14, false);
  y += page.Px(0.7);
  page.Code2d(random, right - page.Px(1.05), y, std::max(1, page.Px(0.035)));
  for (int line = 0; line < 4; ++line, y += page.Px(0.2))
    page.Text(left, y + page.Px(0.18), line == 0 ? random.Pick(kNames) : line == 3 ? random.Pick(kPlaces)
                                                                                    : random.Pick(kStreets), 11);
  y += page.Px(0.5);
  const std::vector<double> columns = {0.0, 0.9, 3.6, 4.4, 5.4, 6.69};
  const int row_height = page.Px(0.22), top = y;
  page.Fill(left, y, right, y + row_height);
  page.Text(left + page.Px(0.05), y + row_height * 3 / 4, "Art.-Nr.   Bezeichnung", 9, false);
  y += row_height;
  for (int row = random.Between(8, 14); row > 0; --row, y += row_height) {
    for (std::size_t column = 0; column + 1 < columns.size(); ++column)
      page.Text(left + page.Px(columns[column] + 0.05), y + row_height * 3 / 4,
                column == 1 ? random.Pick(kItems) : std::to_string(random.Between(1, 99999)), 9);
    page.Fill(left, y + row_height, right, y + row_height + page.Pt(0.5) - 1);
  }
  for (const double column : columns) {
    const int x = std::min(left + page.Px(column), right - 1);
    page.Fill(x, top, x + page.Pt(0.75) - 1, y);
  }
  page.Frame(left, top, right, y, page.Pt(1));
  y += page.Px(0.7);
  for (const int line_height = page.Px(10 * 1.2 / 72); y < page.Height() - page.Px(2.2); y += line_height)
    page.Text(left, y, Sentence(random, random.Between(40, 88)), 10);
  y = page.Height() - page.Px(1.9);
  page.Frame(left, y, left + page.Px(3.0), y + page.Px(0.8), page.Pt(0.75));
  page.Text(left + page.Px(0.1), y + page.Px(0.75), "Unterschrift / Datum", 7);
  page.Fill(left, page.Height() - page.Px(0.8), right, page.Height() - page.Px(0.8) + page.Pt(0.75) - 1);
  page.Text(left, page.Height() - page.Px(0.6), "Seite " + std::to_string(index) + " - " + random.Pick(kNames), 7);
  return page;
}

// A photograph-like grey picture over most of the page, ordered-dithered to one bit
// (8 x 8 Bayer matrix), under a caption: the hardest kind of page for a coder that
// looks for runs.
Page HalftonePage(int index) {
  static const int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                   {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                   {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                   {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  Page page(4960, 7016, 600);
  const int left = page.Px(0.8), top = page.Px(1.5), right = page.Width() - page.Px(0.8),
            bottom = page.Height() - page.Px(1.5);
  const double phase = index * 0.7;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const double u = static_cast<double>(x - left) / (right - left), v = static_cast<double>(y - top) / (bottom - top);
      // Light and shadow of a few soft shapes: a grey from 0 (white) to 1 (black).
      const double grey = 0.5 + 0.25 * std::sin(6.0 * u + phase) * std::cos(4.0 * v - phase) +
                          0.2 * std::exp(-30.0 * ((u - 0.4) * (u - 0.4) + (v - 0.45) * (v - 0.45))) -
                          0.15 * std::cos(20.0 * std::hypot(u - 0.7, v - 0.3));
      page.Set(x, y, grey * 64.0 > kBayer[y % 8][x % 8] + 0.5);
    }
  page.Text(left, page.Px(1.2), "Abbildung " + std::to_string(index) + ": Lager Filiale Nürnberg", 14);
  return page;
}

Page RandomPage(int index) {
  Random random(static_cast<std::uint32_t>(777 + index));
  Page page(4960, 7016, 600);
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x) page.Set(x, y, random.Chance(50));
  return page;
}

// A parcel label at 300 dpi: frame, sender, address, 2-D code, routing box, barcode.
Page LabelPage(int index) {
  Random random(static_cast<std::uint32_t>(120800 + index));
  Page page(1200, 800, 300);
  page.Frame(4, 4, 1195, 795, page.Pt(1.5));
  page.Text(30, 60, "Absender: " + random.Pick(kNames) + ", " + random.Pick(kPlaces), 7);
  page.Fill(4, 80, 1195, 80 + page.Pt(1) - 1);
  page.Text(30, 150, random.Pick(kNames), 12);
  page.Text(30, 205, random.Pick(kStreets) + " " + std::to_string(random.Between(1, 120)), 12);
  page.Text(30, 260, random.Pick(kPlaces), 12);
  page.Code2d(random, 870, 100, 10);
  page.Fill(4, 420, 1195, 420 + page.Pt(1) - 1);
  page.Fill(30, 440, 560, 560);
  page.Text(50, 530, "DE " + std::to_string(random.Between(10000, 99999)), 20, false);
  page.Text(600, 500, "Paket " + std::to_string(index) + "/50", 10);
  page.Barcode(random, 60, 590, 3, 150, 60);
  page.Text(60, 780, std::to_string(random.Between(100000000, 999999999)), 8);
  return page;
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

template <class Make>
void WritePages(const std::filesystem::path& folder, int count, Make make) {
  std::filesystem::create_directories(folder);
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%02d.pbm", i);
    if (!std::filesystem::exists(folder / name)) make(i).Save(folder / name);
  }
}

// The seed of text/large.txt and of the reports of any length.
constexpr std::uint32_t kLargeReportSeed = 4370;

}  // namespace

int main(int argc, char** argv) {
  const bool report = argc == 4 && std::string(argv[1]) == "--report";
  if (argc != 2 && !report) {
    std::fprintf(stderr, "usage: kestrin-benchinputs OUTDIR\n       kestrin-benchinputs --report LINES FILE\n");
    return 2;
  }
  try {
    if (report) {
      WriteText(argv[3], ReportWriter(kLargeReportSeed).Lines(std::stoi(argv[2])));
      return 0;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out / "text");
    WriteText(out / "text" / "small.txt", ReportWriter(437).Lines(2000));
    WriteText(out / "text" / "large.txt", ReportWriter(kLargeReportSeed).Lines(200000));
    WritePages(out / "pages" / "a4-600", 10, [](int i) { return DocumentPage(600, i); });
    WritePages(out / "pages" / "a4-300", 10, [](int i) { return DocumentPage(300, i); });
    WritePages(out / "pages" / "a4-600-halftone", 3, HalftonePage);
    WritePages(out / "pages" / "a4-600-random", 2, RandomPage);
    WritePages(out / "pages" / "label-300", 10, LabelPage);
    std::printf("inputs in %s\n", out.string().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrin-benchinputs: %s\n", e.what());
    return 1;
  }
  return 0;
}
