// Reading printed PDF files back through poppler-utils (pdftoppm renders pages; other
// tools run through Shell), for the tests of the PDF writers and the end-to-end tests.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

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
