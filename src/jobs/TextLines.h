// The lines of a text job file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HugePages.h"

// The text in one block of memory and its lines as pieces of it: a report of hundreds
// of thousands of lines costs one allocation, not one a line (which cost a long report
// as much time in the allocator and in fresh memory as printing a quarter of it).
//
// Lines: CR LF, a lone CR and a lone LF each end a line (so LF CR is two line ends), a
// line end at the very end adds no line, and the text ends at the first NUL byte.
class TextLines {
 public:
  // The lines of text.
  static TextLines Split(std::string_view text);
  // Reads the file at path and splits it. The file is opened denying writers: one that
  // another process holds open for writing raises EFOpenError (as does a file that is
  // missing or unreadable), naming the full path.
  static TextLines Load(const std::string& path);

  std::size_t Count() const { return lines_.size(); }
  // Line i, valid while the lines live.
  std::string_view operator[](std::size_t i) const { return {text_.get() + lines_[i].start, lines_[i].length}; }
  // Line i's bytes, to change in place (their number stays).
  char* Bytes(std::size_t i) { return text_.get() + lines_[i].start; }

 private:
  using Text = LargeBlock<char>;  // large texts on huge pages
  struct Line {
    std::size_t start, length;
  };

  static Text NewText(std::size_t bytes);
  // Takes the first `size` bytes of text (more may be allocated) and cuts them.
  TextLines(Text text, std::size_t size);

  Text text_;
  std::vector<Line> lines_;
};
