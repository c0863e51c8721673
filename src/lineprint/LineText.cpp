/*
 * Small text helpers for the line printer; each works on its input alone and keeps no state
 * between calls. NextWord and CutAtLastSpace are substr wrappers over NextWordLength and
 * CutAtLastSpaceLength, which take views and return only lengths.
 */
#include "lineprint/LineText.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

std::size_t NextWordLength(std::string_view text, std::size_t from, std::size_t limit) {
  if (from >= text.size()) return 0;
  // The window stops at limit but always holds the byte at from, so a limit at or before from
  // still yields a one-byte word.
  const std::size_t end = std::min(text.size(), std::max(limit, from + 1));
  const std::size_t blank = text.substr(0, end).find(' ', from);
  return (blank == std::string_view::npos ? end : blank + 1) - from;
}

std::size_t CutAtLastSpaceLength(std::string_view text) {
  for (std::size_t i = text.size(); i > 0; --i)
    if (IsBreakPoint(text[i - 1])) return i;
  return text.size();
}

std::string Spaces(int count) { return count > 0 ? std::string(static_cast<std::size_t>(count), ' ') : std::string(); }

std::string ExpandTabs(std::string_view text, int tabSize) {
  std::string out;
  out.reserve(text.size());
  // The text between tabs is copied a piece at a time, not a character at a time.
  for (std::size_t from = 0;;) {
    const std::size_t tab = text.find('\t', from);
    out.append(text.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
    if (tab == std::string_view::npos) return out;
    if (tabSize < 1)
      out += ' ';
    else
      out.append(static_cast<std::size_t>(tabSize) - out.size() % static_cast<std::size_t>(tabSize), ' ');
    from = tab + 1;
  }
}

std::string NextWord(const std::string& text, int index) {
  if (index < 1 || static_cast<std::size_t>(index) > text.size()) return std::string();
  const std::size_t from = static_cast<std::size_t>(index) - 1;
  return text.substr(from, NextWordLength(text, from, text.size()));
}

std::string CutAtLastSpace(const std::string& text) { return text.substr(0, CutAtLastSpaceLength(text)); }

void SplitCells(const std::string& text, TStringList& list) {
  list.Clear();
  std::size_t start = 0;
  for (std::size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
    list.Add(text.substr(start, bar - start));
  // Adjacent or trailing bars give empty cells: "a||b" gives "a", "", "b", and an empty text gives
  // one empty cell.
  list.Add(text.substr(start));
}

void ParseColumnSpec(const std::string& spec, float defaultWidth, TAlignment& alignment, float& width) {
  alignment = taLeftJustify;
  width = defaultWidth;
  std::string number = spec;
  if (!spec.empty() && (spec[0] == '<' || spec[0] == '>' || spec[0] == '^')) {
    alignment = spec[0] == '>' ? taRightJustify : spec[0] == '^' ? taCenter : taLeftJustify;
    number.erase(0, 1);
  }
  if (number.empty()) return;
  try {
    width = static_cast<float>(StrToFloat(number));
  } catch (const EConvertError&) {
    width = defaultWidth;
  }
}

std::string ReplaceMacro(const std::string& macro, const std::string& value, const std::string& text) {
  // Without this guard, the backed-up search would find the macro again inside each inserted value
  // and never end. An empty macro also returns here, because every value contains it.
  if (value.find(macro) != std::string::npos) return text;
  std::string result = text;
  // Text before the occurrence just replaced held no occurrence, so the search can
  // start where a new one could first begin.
  std::size_t from = 0;
  for (std::size_t at; (at = result.find(macro, from)) != std::string::npos;) {
    result.replace(at, macro.size(), value);
    // Backing up macro.size() - 1 bytes finds an occurrence made of earlier text plus value's
    // head: macro "ab", value "b", text "aabb" becomes "abb", then "bb".
    from = at >= macro.size() - 1 ? at - (macro.size() - 1) : 0;
  }
  return result;
}
