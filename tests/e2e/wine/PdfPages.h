// What the Wine end-to-end tests read from a printed PDF besides its text: a field of
// pdfinfo's report and the box that the ink of a page fills.
#pragma once

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>

#include "support/PdfReadback.h"

namespace wine_test {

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
struct Box {
  int left = 0, top = 0, width = 0, height = 0;
};
inline Box DarkBox(const std::filesystem::path& pdf, int page, int dpi) {
  const GrayPage gray = RenderGray(pdf, dpi, page);
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  for (int y = 0; y < gray.height; ++y)
    for (int x = 0; x < gray.width; ++x)
      if (gray.At(x, y) < 128) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = y;
  return right < 0 ? Box{} : Box{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace wine_test
