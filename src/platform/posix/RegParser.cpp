/*
 * Holds a registry subtree in memory and converts it to and from the .reg text form. RegKeyNode
 * keeps subkeys and values in insertion order, plus a map from each folded name to its position,
 * so lookups ignore what FoldName folds while output keeps the original order and spelling.
 * ParseRegText strips a UTF-8 byte-order mark or converts UTF-16LE text, and Parser then reads it
 * line by line. It reads the header first, then section lines that create key paths under an
 * unnamed root, then value lines stored into the key of the last section. FormatRegText walks the
 * tree depth first and writes quoted or dword forms where they read back exactly, and hex
 * otherwise.
 */
#include "platform/posix/RegParser.h"

#include <utility>

#include "platform/Registry.h"

// ---- the tree ----

RegKeyNode* RegKeyNode::FindSubkey(std::string_view name) const {
  // Lookup goes through the folded name, so spellings that FoldName makes equal find the same
  // subkey.
  auto it = subkey_index_.find(FoldName(name));
  return it == subkey_index_.end() ? nullptr : subkeys_[it->second].get();
}

RegKeyNode& RegKeyNode::AddSubkey(std::string_view name, bool* created) {
  std::string folded = FoldName(name);
  auto it = subkey_index_.find(folded);
  // Tells whether a node was made; an existing node keeps the spelling it was first added with.
  if (created) *created = it == subkey_index_.end();
  if (it != subkey_index_.end()) return *subkeys_[it->second];
  // The index is the size before push_back, so it points at the node about to be appended.
  subkey_index_.emplace(std::move(folded), subkeys_.size());
  subkeys_.push_back(std::make_unique<RegKeyNode>(std::string(name)));
  return *subkeys_.back();
}

const RegValue* RegKeyNode::FindValue(std::string_view name) const {
  auto it = value_index_.find(FoldName(name));
  return it == value_index_.end() ? nullptr : &values_[it->second];
}

void RegKeyNode::SetValue(RegValue value) {
  std::string folded = FoldName(value.name);
  auto it = value_index_.find(folded);
  if (it != value_index_.end()) {
    // An existing value keeps its stored name spelling; only its type and data are replaced.
    RegValue& existing = values_[it->second];
    existing.type = value.type;
    existing.data = std::move(value.data);
    return;
  }
  value_index_.emplace(std::move(folded), values_.size());
  values_.push_back(std::move(value));
}

bool RegKeyNode::DeleteValue(std::string_view name) {
  auto it = value_index_.find(FoldName(name));
  if (it == value_index_.end()) return false;
  // Erasing shifts every later position down by one, so the whole index is rebuilt from the
  // remaining names.
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(it->second));
  value_index_.clear();
  for (std::size_t i = 0; i < values_.size(); ++i) value_index_.emplace(FoldName(values_[i].name), i);
  return true;
}

namespace {

bool IsValidName(std::string_view utf8, std::size_t max_length) {
  auto decoded = DecodeUtf8(utf8);
  // Length counts decoded code points, not bytes; text that is not valid UTF-8 is refused.
  if (!decoded || decoded->size() > max_length) return false;
  for (char32_t c : *decoded)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

bool IsValidKeyName(std::string_view utf8) {
  // Backslash separates path components, so it cannot appear in a key name, and a key name must
  // not be empty.
  return !utf8.empty() && utf8.find('\\') == std::string_view::npos && IsValidName(utf8, kMaxKeyNameLength);
}

bool IsValidValueName(std::string_view utf8) { return IsValidName(utf8, kMaxValueNameLength); }

// ---- reading the text form ----

namespace {

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Nothing but blanks or a comment follows.
bool AtEnd(std::string_view s) {
  s = TrimLeft(s);
  // A semicolon starts a comment, so the text "dword:1 ; note" ends right after the number.
  return s.empty() || s.front() == ';';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads 1 to max_digits hex digits from the front of s.
std::optional<unsigned> TakeHex(std::string_view& s, std::size_t max_digits) {
  unsigned value = 0;
  std::size_t n = 0;
  while (n < s.size() && n < max_digits && HexDigit(s[n]) >= 0) value = value * 16 + static_cast<unsigned>(HexDigit(s[n++]));
  if (n == 0) return std::nullopt;
  s.remove_prefix(n);
  return value;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Takes a keyword such as "dword:" from the front of s, in any letter case.
bool TakePrefix(std::string_view& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != prefix[i]) return false;
  s.remove_prefix(prefix.size());
  return true;
}

bool IsStringType(unsigned type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<std::unique_ptr<RegKeyNode>> Run(std::size_t* error_line) {
    // root_ is moved out only on success; on failure error_line gets the number of the last line
    // read.
    if (Parse()) return std::move(root_);
    if (error_line) *error_line = line_number_;
    return std::nullopt;
  }

 private:
  bool NextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    // Drops the carriage return of CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // After a last line without a newline, pos_ passes the text's size, so the next call returns
    // false.
    pos_ = end + 1;
    ++line_number_;
    return true;
  }

  bool Parse() {
    std::string_view line;
    bool header = false;
    while (NextLine(line)) {
      const std::string_view trimmed = Trim(line);
      if (!header) {
        if (trimmed.empty()) continue;
        // Any other first nonblank line, a comment included, fails the parse.
        if (trimmed != kHeader5 && trimmed != kHeader4) return false;
        regedit4_ = trimmed == kHeader4;
        header = true;
        continue;
      }
      if (trimmed.empty() || trimmed.front() == ';') continue;
      if (trimmed.front() == '[') {
        if (!ParseSection(trimmed)) return false;
      } else if (trimmed.front() == '"' || trimmed.front() == '@') {
        // A value line before any section has no key to go into and fails.
        if (!current_ || !ParseValue(trimmed)) return false;
      } else {
        return false;
      }
    }
    return true;
  }

  // Text of the file as UTF-8. REGEDIT4 files written on Windows hold ANSI text, so
  // there bytes that are not UTF-8 are taken as ANSI.
  std::optional<std::string> Text(std::string_view raw) const {
    if (DecodeUtf8(raw)) return std::string(raw);
    if (regedit4_) return AnsiToUtf8(raw);
    return std::nullopt;
  }

  bool ParseSection(std::string_view line) {
    const std::size_t close = line.rfind(']');
    // The last ']' closes the section, so a name may contain ']'; only blanks or a comment may
    // follow it.
    if (close == std::string_view::npos || !AtEnd(line.substr(close + 1))) return false;
    const std::string_view inner = line.substr(1, close - 1);
    // A leading minus (regedit's form for deleting a key) is refused, and so is an empty section.
    if (inner.empty() || inner.front() == '-') return false;
    auto path = Text(inner);
    if (!path) return false;
    RegKeyNode* key = root_.get();
    std::size_t depth = 0, start = 0;
    while (true) {
      const std::size_t slash = path->find('\\', start);
      const std::string_view name = std::string_view(*path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      // An empty component, from two adjacent backslashes or a trailing one, fails IsValidKeyName;
      // the depth allows up to kMaxKeyDepth + 1 components.
      if (!IsValidKeyName(name) || ++depth > kMaxKeyDepth + 1) return false;
      // Existing keys are reused, so repeated sections for one path merge into the same node.
      key = &key->AddSubkey(name);
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    current_ = key;
    return true;
  }

  // A quoted string with \\ and \" escapes, from the opening quote at the front of s.
  std::optional<std::string> TakeQuoted(std::string_view& s) const {
    std::string raw;
    // Starts at 1 because s[0] is the opening quote.
    for (std::size_t i = 1; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '"') {
        s.remove_prefix(i + 1);
        // s is left just after the closing quote; the raw bytes pass through Text, so REGEDIT4
        // files may hold ANSI here.
        return Text(raw);
      }
      if (c == '\\') {
        // Only a backslash or a quote may follow a backslash; any other character, or a backslash
        // at the end, fails.
        if (++i >= s.size() || (s[i] != '\\' && s[i] != '"')) return std::nullopt;
        raw += s[i];
      } else {
        raw += c;
      }
    }
    // No closing quote on the line.
    return std::nullopt;
  }

  bool ParseValue(std::string_view line) {
    RegValue value;
    if (line.front() == '@') {
      // '@' names the default value, whose name stays empty.
      line.remove_prefix(1);
    } else {
      auto name = TakeQuoted(line);
      if (!name || !IsValidValueName(*name)) return false;
      value.name = std::move(*name);
    }
    line = TrimLeft(line);
    if (line.empty() || line.front() != '=') return false;
    line = TrimLeft(line.substr(1));
    if (!ParseData(line, value)) return false;
    current_->SetValue(std::move(value));
    return true;
  }

  bool ParseData(std::string_view s, RegValue& value) {
    if (!s.empty() && s.front() == '"') {
      auto text = TakeQuoted(s);
      if (!text || !AtEnd(s)) return false;
      value.type = REG_SZ;
      value.data = EncodeUtf16le(*DecodeUtf8(*text));
      // Appends the UTF-16 terminator: "ab" is stored as 61 00 62 00 00 00.
      value.data.insert(value.data.end(), {0, 0});
      return true;
    }
    if (TakePrefix(s, "dword:")) {
      auto number = TakeHex(s, 8);
      if (!number || !AtEnd(s)) return false;
      value.type = REG_DWORD;
      // Stored little-endian: dword:00000102 gives the bytes 02 01 00 00.
      for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<unsigned char>(*number >> (8 * i)));
      return true;
    }
    if (TakePrefix(s, "hex")) {
      value.type = REG_BINARY;
      if (!s.empty() && s.front() == '(') {
        s.remove_prefix(1);
        auto type = TakeHex(s, 8);
        if (!type || s.empty() || s.front() != ')') return false;
        s.remove_prefix(1);
        // hex(2):... keeps type 2 with the bytes as written; a plain hex: prefix means REG_BINARY.
        value.type = *type;
      }
      if (s.empty() || s.front() != ':') return false;
      s.remove_prefix(1);
      if (!ParseHexBytes(s, value.data)) return false;
      // REGEDIT4 string data holds ANSI bytes, which are widened so that it is stored as UTF-16LE,
      // like 5.00 data.
      if (regedit4_ && IsStringType(value.type)) value.data = AnsiToUtf16le(value.data.data(), value.data.size());
      return true;
    }
    return false;
  }

  // Comma-separated bytes; a backslash at the end of a line continues on the next.
  bool ParseHexBytes(std::string_view s, Bytes& out) {
    while (true) {
      s = TrimLeft(s);
      if (AtEnd(s)) return true;
      if (s.front() == '\\') {
        // The backslash must end its line, and the list then goes on in the next line; running out
        // of text fails.
        if (!AtEnd(s.substr(1)) || !NextLine(s)) return false;
        continue;
      }
      auto byte = TakeHex(s, 2);
      if (!byte) return false;
      out.push_back(static_cast<unsigned char>(*byte));
      s = TrimLeft(s);
      // A byte must be followed by a comma, the end or a continuation backslash, so the text "01
      // 02" fails at 02.
      if (!s.empty() && s.front() == ',') s.remove_prefix(1);
      else if (!AtEnd(s) && s.front() != '\\') return false;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_number_ = 0;
  bool regedit4_ = false;
  // Unnamed root; the first component of each section path becomes one of its subkeys.
  std::unique_ptr<RegKeyNode> root_ = std::make_unique<RegKeyNode>("");
  RegKeyNode* current_ = nullptr;
};

}  // namespace

std::optional<std::unique_ptr<RegKeyNode>> ParseRegText(std::string_view text, std::size_t* error_line) {
  // Windows' own regedit writes 5.00 files in UTF-16LE with a byte-order mark.
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE) {
    auto utf8 = Utf16leToUtf8(reinterpret_cast<const unsigned char*>(text.data()) + 2, text.size() - 2);
    if (!utf8) {
      if (error_line) *error_line = 1;
      return std::nullopt;
    }
    return Parser(*utf8).Run(error_line);
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return Parser(text).Run(error_line);
}

// ---- writing the text form ----

namespace {

constexpr std::size_t kLineWidth = 78;
constexpr char kHexDigits[] = "0123456789abcdef";

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string Hex(unsigned value, int digits) {
  std::string out(static_cast<std::size_t>(digits), '0');
  // Fills from the right: Hex(0x1A, 4) gives 001a.
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kHexDigits[value & 0xF];
  return out;
}

std::string HexType(unsigned type) {
  std::string digits = Hex(type, 8);
  // Strips leading zeros but keeps at least one digit: type 0 gives 0, and type 0x20000 gives
  // 20000.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  return digits;
}

// REG_SZ data that the quoted form gives back exactly: UTF-16LE text without control
// characters, ending in its one terminating zero.
std::optional<std::string> QuotableText(const RegValue& value) {
  const Bytes& data = value.data;
  // Needs an even length ending in two zero bytes; anything else is written as hex, so it reads
  // back byte for byte.
  if (value.type != REG_SZ || data.size() < 2 || data.size() % 2 != 0) return std::nullopt;
  if (data[data.size() - 1] != 0 || data[data.size() - 2] != 0) return std::nullopt;
  auto text = Utf16leToUtf8(data.data(), data.size() - 2);
  if (!text) return std::nullopt;
  for (unsigned char c : *text)
    if (c < 0x20 || c == 0x7F) return std::nullopt;
  return text;
}

void WriteHexData(std::string& out, std::size_t column, const Bytes& data) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    // The last byte has no comma, so it takes 2 columns instead of 3.
    const std::size_t width = i + 1 < data.size() ? 3 : 2;
    // Breaks before a byte that would pass column 78; continuation lines start with two spaces, so
    // the column restarts at 2. The first byte is never moved to a new line, however long the
    // name.
    if (i > 0 && column + width > kLineWidth) {
      out += "\\\n  ";
      column = 2;
    }
    out += kHexDigits[data[i] >> 4];
    out += kHexDigits[data[i] & 0xF];
    if (i + 1 < data.size()) out += ',';
    column += width;
  }
}

void WriteValue(std::string& out, const RegValue& value) {
  const std::size_t start = out.size();
  out += value.name.empty() ? std::string("@") : Quoted(value.name);
  out += '=';
  if (auto text = QuotableText(value)) {
    out += Quoted(*text);
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    // Rebuilds the number little-endian, the reverse of ParseData.
    const unsigned number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                            (static_cast<unsigned>(value.data[3]) << 24);
    out += "dword:" + Hex(number, 8);
  } else {
    out += value.type == REG_BINARY ? std::string("hex:") : "hex(" + HexType(value.type) + "):";
    // The column is this value's line length so far, so line breaks account for the name and the
    // prefix.
    WriteHexData(out, out.size() - start, value.data);
  }
  out += '\n';
}

// Keys with neither values nor subkeys need a section of their own; any other key
// without values exists through its subkeys' sections.
void WriteKey(std::string& out, const RegKeyNode& key, const std::string& path) {
  if (!key.Values().empty() || key.Subkeys().empty()) {
    out += "[" + path + "]\n";
    for (const RegValue& value : key.Values()) WriteValue(out, value);
    // A blank line ends each section.
    out += '\n';
  }
  // The full backslash path is built on the way down, because each section header names its key
  // from the root's subkeys.
  for (const auto& subkey : key.Subkeys()) WriteKey(out, *subkey, path + "\\" + subkey->Name());
}

}  // namespace

std::string FormatRegText(const RegKeyNode& root) {
  // Always writes the 5.00 header, so a tree read from a REGEDIT4 file is written back in 5.00
  // form.
  std::string out = std::string(kHeader5) + "\n\n";
  // The root gets no section of its own; each of its subkeys starts a path.
  for (const auto& top : root.Subkeys()) WriteKey(out, *top, top->Name());
  return out;
}
