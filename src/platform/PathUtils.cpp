/*
 * Splits and rebuilds paths by searching backwards with find_last_of for the platform's delimiters
 * and dots, and upper-cases text byte by byte by Windows-1252 rules.
 */
#include "platform/PathUtils.h"

namespace {

// Example: 0xE0 becomes 0xC0; 0xF7 is excluded, and 0xFF maps outside that range to 0x9F.
unsigned char UpperCase1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
  }
}

}  // namespace

std::string ExtractFileExt(const std::string& path) {
  // Dots and delimiters are searched together; when the last hit is a delimiter, the name has no
  // extension, as in "a.d/f".
  const std::size_t dot = path.find_last_of(std::string(".") + PathDelimiters);
  if (dot == std::string::npos || path[dot] != '.') return std::string();
  return path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  // A dot before nameStart belongs to a folder, so "a.d/f" with ".x" becomes "a.d/f.x".
  const std::size_t nameStart = path.find_last_of(PathDelimiters) + 1;  // npos + 1 == 0
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot < nameStart) return path + extension;
  return path.substr(0, dot) + extension;
}

std::string ExtractFilePath(const std::string& path) {
  const std::size_t delimiter = path.find_last_of(PathDelimiters);
  if (delimiter == std::string::npos) return std::string();
  return path.substr(0, delimiter + 1);
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  // An empty path becomes just the delimiter.
  if (!path.empty() && path.back() == PathDelimiter) return path;
  return path + PathDelimiter;
}

std::string AnsiUpperCase(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(UpperCase1252(static_cast<unsigned char>(c)));
  return upper;
}
