// Reading printed PDF files back through poppler-utils (pdftoppm renders pages; other
// tools run through Shell), for the tests of the PDF writers and the end-to-end tests.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Standard output of a shell command.
inline std::string Shell(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

inline std::string Quoted(const std::filesystem::path& path) {
  std::string quoted = "'";
  quoted += path.string();
  quoted += '\'';
  return quoted;
}

// One page of a PDF rendered in grey at `dpi` (pdftoppm).
struct GrayPage {
  int width = 0, height = 0;
  std::string pixels;
  // 0 black .. 255 white.
  int At(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]); }
};

inline GrayPage RenderGray(const std::filesystem::path& pdf, int dpi, int page_number = 1) {
  const std::string page_arg = std::to_string(page_number);
  const std::string pgm = Shell("pdftoppm -f " + page_arg + " -l " + page_arg + " -r " + std::to_string(dpi) + " -gray " + Quoted(pdf));
  GrayPage page;
  int max = 0, offset = 0;
  if (sscanf(pgm.c_str(), "P5 %d %d %d%n", &page.width, &page.height, &max, &offset) != 3) return {};
  page.pixels = pgm.substr(static_cast<std::size_t>(offset) + 1);
  if (page.pixels.size() < static_cast<std::size_t>(page.width) * page.height) return {};
  return page;
}

// The value of one field of pdfinfo's report ("Pages", "Page size", "Title"...); empty
// when it has none.
inline std::string PdfInfo(const std::filesystem::path& pdf, const std::string& field) {
  const std::string info = Shell("pdfinfo " + Quoted(pdf));
  const std::size_t at = info.find(field + ":");
  if (at == std::string::npos) return "";
  const std::size_t value = info.find_first_not_of(' ', at + field.size() + 1);
  return info.substr(value, info.find('\n', value) - value);
}

// The bounding box of the dark pixels of a page rendered at `dpi`, in its pixels.
struct PixelBox {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const PixelBox&) const = default;
};
inline PixelBox DarkBox(const std::filesystem::path& pdf, int page, int dpi) {
  const GrayPage gray = RenderGray(pdf, dpi, page);
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  for (int y = 0; y < gray.height; ++y)
    for (int x = 0; x < gray.width; ++x)
      if (gray.At(x, y) < 128) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = y;
  return right < 0 ? PixelBox{} : PixelBox{left, top, right - left + 1, bottom - top + 1};
}

// The images of a PDF as poppler decodes them (pdfimages), in order; one-bit images
// only, each black pixel true.
struct BitImage {
  int width = 0, height = 0;
  std::vector<bool> black;
  bool At(int x, int y) const { return black[static_cast<std::size_t>(y) * width + x]; }
};

inline std::vector<BitImage> ExtractBitImages(const std::filesystem::path& pdf, const std::filesystem::path& scratch) {
  std::filesystem::create_directories(scratch);
  Shell("pdfimages " + Quoted(pdf) + " " + Quoted(scratch / "im"));
  std::vector<BitImage> images;
  for (int n = 0;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "im-%03d.pbm", n);
    std::FILE* file = std::fopen((scratch / name).c_str(), "rb");
    if (!file) break;
    BitImage image;
    if (std::fscanf(file, "P4 %d %d", &image.width, &image.height) == 2 && std::fgetc(file) != EOF) {
      const std::size_t row_bytes = (static_cast<std::size_t>(image.width) + 7) / 8;
      std::vector<unsigned char> row(row_bytes);
      for (int y = 0; y < image.height && std::fread(row.data(), 1, row_bytes, file) == row_bytes; ++y)
        for (int x = 0; x < image.width; ++x) image.black.push_back(row[x / 8] & (0x80 >> (x % 8)));
    }
    std::fclose(file);
    images.push_back(std::move(image));
  }
  return images;
}

// The filter of each image as pdfimages -list names it ("ccitt", "image" for Flate).
inline std::vector<std::string> ImageEncodings(const std::filesystem::path& pdf) {
  std::vector<std::string> encodings;
  const std::string list = Shell("pdfimages -list " + Quoted(pdf) + " | tail -n +3 | awk '{print $9}'");
  std::size_t start = 0;
  for (std::size_t end; (end = list.find('\n', start)) != std::string::npos; start = end + 1)
    encodings.push_back(list.substr(start, end - start));
  return encodings;
}
