// Fitting text to a width on a canvas: the longest prefix of a text that fits, word by
// word or character by character, with as few measurements as the text's length allows.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "platform/Printers.h"

// Measures prefixes of one text against one width. Prefix widths are taken to grow with
// prefix length, as the bisection of FitText does: once a prefix is known to be wider
// than the width, every longer one is judged wider without measuring it. Short texts
// are measured exactly as the fitting rules say, one canvas call per question; long
// texts are first probed with prefixes of doubling length, so the cost of fitting one
// printed piece follows the piece's length, not the length of the text behind it.
// The canvas measures whole strings: each prefix is copied into `scratch`, a string the
// caller keeps from one line to the next so that measuring allocates nothing.
class PrefixMeter {
 public:
  static constexpr std::size_t kExactLimit = 256;

  PrefixMeter(TCanvas& canvas, std::string_view text, int width, std::string& scratch)
      : canvas_(canvas), text_(text), width_(width), judge_(text.size() > kExactLimit), scratch_(scratch) {}

  // Sign of (width of the first len characters) - (the width).
  int Compare(std::size_t len) {
    if (judge_ && len >= too_wide_) return 1;
    const int w = Measure(len);
    return w > width_ ? 1 : w < width_ ? -1 : 0;
  }
  bool Wider(std::size_t len) { return Compare(len) > 0; }

  // The width of the whole text when it fits; when it does not, the width of the
  // first probe found wider, which tells as much without measuring the rest.
  int WholeWidthOrWider() {
    const std::size_t n = text_.size();
    for (std::size_t probe = judge_ ? kExactLimit : n;; probe = std::min(n, probe * 2)) {
      const int w = Measure(probe);
      if (w > width_ || probe == n) return w;
    }
  }
  bool WholeFits() { return WholeWidthOrWider() <= width_; }

  // How far a word needs to be followed: beyond this it is known to be too wide.
  std::size_t WordLimit() const { return judge_ ? too_wide_ : text_.size(); }

 private:
  int Measure(std::size_t len) {
    scratch_.assign(text_.substr(0, len));
    const int w = canvas_.TextWidth(scratch_);
    if (w > width_) too_wide_ = std::min(too_wide_, len);
    return w;
  }

  TCanvas& canvas_;
  std::string_view text_;
  int width_;
  bool judge_;
  std::string& scratch_;
  std::size_t too_wide_ = std::numeric_limits<std::size_t>::max();
};

// The length of the longest prefix of text that fits in width on canvas: all of it when
// it fits; with wrap, whole words (each with its trailing blank) while they fit; else,
// or when not even the first word fits, the longest prefix found by halving, at least
// one character. `scratch` is the caller's string for the measured prefixes. Whatever
// the canvas raises goes on.
std::size_t FitPrefixLength(TCanvas& canvas, std::string_view text, int width, bool wrap, std::string& scratch);
