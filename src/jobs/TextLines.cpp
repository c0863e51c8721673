#include "jobs/TextLines.h"

#include <cstring>

#include "platform/FileStream.h"

void SplitTextLines(const std::string& text, TStrings& lines) {
  lines.Clear();
  const std::size_t nul = text.find('\0');
  const std::size_t end = nul == std::string::npos ? text.size() : nul;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < end) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.Add(text.substr(start, i - start));
    ++i;
    if (c == '\r' && i < end && text[i] == '\n') ++i;
    start = i;
  }
  if (start < end) lines.Add(text.substr(start, end - start));
}

void LoadTextLines(const std::string& path, TStrings& lines) {
  TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
  std::string text;
  char buffer[1 << 16];
  for (std::int64_t got; (got = stream.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  SplitTextLines(text, lines);
}
