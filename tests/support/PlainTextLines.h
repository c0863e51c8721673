// The lines of a text job file read the plain way, one byte at a time: the text ends at
// the first NUL; CR LF, CR and LF each end a line; a last line without an end still
// counts. The reference that the text job's piecewise splitter is checked against (the
// text lines test and the textjob fuzz target).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline std::vector<std::string> PlainTextLines(const std::string& file) {
  const std::string text = file.substr(0, file.find('\0'));
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}
