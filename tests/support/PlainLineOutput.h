// The line output rules written the plain way, for a fixed-pitch font: every piece is
// measured whole, the rest of the line is copied for every piece, and the bisection
// and the word growing run exactly as the rules state them. Slow on long lines, which
// is the point: the line printer's own code must print the same pieces at the same
// places, only faster.
//
// One choice is the component's own: a single character wider than the text area is
// printed on a line of its own (at CurrentX 0) instead of being fitted again for ever.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Classes.h"

struct PlainPiece {
  int x;  // CurrentX
  std::string text;
  bool operator==(const PlainPiece&) const = default;
};

class PlainLineOutput {
 public:
  PlainLineOutput(int charWidth, int printableWidth, int tabSize, bool wordWrap, TAlignment alignment)
      : char_width_(charWidth), printable_width_(printableWidth), tab_size_(tabSize),
        word_wrap_(wordWrap), alignment_(alignment) {}

  void WriteLine(const std::string& text) {
    const std::string line = text.find('\t') != std::string::npos ? ExpandTabs(text) : text;
    const std::int64_t w = Width(line);
    if (w > printable_width_ && line.size() > 1) {
      if (word_wrap_) {
        WrapLine(line);
      } else {
        std::string copy = line;
        WriteLine(FitText(copy, printable_width_));
      }
      return;
    }
    const std::int64_t free_space = printable_width_ - w;
    int x = 0;
    if (free_space >= 0 && alignment_ == taRightJustify) x = static_cast<int>(free_space);
    if (free_space >= 0 && alignment_ == taCenter) x = static_cast<int>(free_space / 2);
    printed_.push_back({x, line});
  }

  const std::vector<PlainPiece>& Printed() const { return printed_; }

 private:
  std::int64_t Width(const std::string& s) const { return std::int64_t{char_width_} * static_cast<std::int64_t>(s.size()); }

  static bool IsBreakPoint(char c) { return static_cast<unsigned char>(c) <= 0x20; }

  std::string ExpandTabs(const std::string& text) const {
    std::string out;
    for (char c : text) {
      if (c != '\t')
        out += c;
      else if (tab_size_ < 1)
        out += ' ';
      else
        out.append(static_cast<std::size_t>(tab_size_ - static_cast<int>(out.size() % static_cast<std::size_t>(tab_size_))), ' ');
    }
    return out;
  }

  static std::string NextWord(const std::string& text, std::size_t index) {
    if (index > text.size()) return "";
    const std::string part = text.substr(index - 1);
    const std::size_t blank = part.find(' ');
    return blank == std::string::npos ? part : part.substr(0, blank + 1);
  }

  static std::string CutAtLastSpace(const std::string& text) {
    for (std::size_t i = text.size(); i > 0; --i)
      if (IsBreakPoint(text[i - 1])) return text.substr(0, i);
    return text;
  }

  std::string FitText(std::string& text, int width) const {
    std::string fit;
    if (Width(text) <= width) {
      fit = text;
    } else {
      bool found = false;
      if (word_wrap_) {
        std::string candidate = NextWord(text, 1);
        do {
          fit = candidate;
          candidate += NextWord(text, candidate.size() + 1);
        } while (!(text.empty() || Width(candidate) > width));
        found = Width(fit) <= width;
      }
      if (!found) fit = text.substr(0, Bisect(text, width));
    }
    text.erase(0, fit.size());
    return fit;
  }

  std::size_t Bisect(const std::string& text, int width) const {
    std::size_t hi = text.size(), lo = 1, previous = 0, mid;
    for (;;) {
      mid = (lo + hi) / 2;
      const std::int64_t w = Width(text.substr(0, mid));
      if (w > width)
        hi = mid;
      else if (w < width)
        lo = mid;
      else
        lo = hi;
      if (mid == previous || lo >= hi) return mid;
      previous = mid;
    }
  }

  void WrapLine(const std::string& text) {
    std::string rest = text;
    do {
      std::string copy = rest;
      std::string chunk = FitText(copy, printable_width_);
      std::size_t n = chunk.size();
      if (n < rest.size()) {
        if (IsBreakPoint(rest[n])) {
          ++n;
        } else {
          chunk = CutAtLastSpace(chunk);
          n = chunk.size();
        }
      }
      WriteLine(chunk);
      rest.erase(0, n);
    } while (!rest.empty());
  }

  int char_width_, printable_width_, tab_size_;
  bool word_wrap_;
  TAlignment alignment_;
  std::vector<PlainPiece> printed_;
};
