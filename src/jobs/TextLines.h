// The lines of a text job file, read a piece at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// Where the text's bytes come from: the job file, or whatever a test puts in its place.
class TextSource {
 public:
  virtual ~TextSource() = default;
  // Copies up to `count` bytes into `into` and returns how many: 0 only at the end.
  // Raises when the bytes cannot be read.
  virtual std::size_t Read(char* into, std::size_t count) = 0;
};

// Hands out the lines of a text one by one, holding only the piece being split (and
// a line longer than a piece, whole): a report of any length is printed in the same
// memory as a page of it.
//
// Lines: CR LF, a lone CR and a lone LF each end a line (so LF CR is two line ends), a
// line end at the very end adds no line, and the text ends at the first NUL byte, after
// which nothing more is read. A CR LF split between two pieces is one line end.
//
// Each byte is looked at a bounded number of times whichever line ends the text uses:
// the search for the next LF is remembered until the lines pass it, so a text of lone
// CRs is not searched to its end for an LF at every line.
class TextLines {
 public:
  static constexpr std::size_t kPieceBytes = std::size_t{64} << 10;

  // Reads the first piece of source at once, so a text that cannot be read at all
  // raises here. piece_bytes is for tests, which split across small pieces.
  explicit TextLines(std::unique_ptr<TextSource> source, std::size_t piece_bytes = kPieceBytes);
  TextLines(TextLines&&) noexcept = default;
  TextLines& operator=(TextLines&&) noexcept = default;

  // The lines of the file at path. The file is opened denying writers: one that another
  // process holds open for writing raises EFOpenError (as does a file that is missing
  // or unreadable), naming the full path; a read that fails raises EReadError, from
  // here for the first piece and from Next for the later ones.
  static TextLines Open(const std::string& path);
  // The lines of text, which must outlive them, read piece_bytes at a time.
  static TextLines Split(std::string_view text, std::size_t piece_bytes = kPieceBytes);

  // The next line, its bytes to change in place (their number stays) until the next
  // call; false after the last line. Raises what the source raises.
  bool Next(std::span<char>& line);

 private:
  // Moves the unfinished line to the front and appends the next piece, growing the
  // buffer when the line fills it; false when the text has no more bytes.
  bool ReadMore();
  // The first LF at or after `from`, or end_ when there is none in the buffer.
  std::size_t NextLf(std::size_t from);

  std::unique_ptr<TextSource> source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t line_ = 0;     // where the next line starts
  std::size_t scanned_ = 0;  // bytes from line_ up to here hold no line end
  std::size_t end_ = 0;      // end of the bytes read
  bool finished_ = false;    // the source is exhausted or a NUL was met
  // The first LF at or after lf_from_ (end_ when the buffer holds none there), or
  // kUnknown.
  static constexpr std::size_t kUnknown = ~std::size_t{0};
  std::size_t lf_ = kUnknown, lf_from_ = 0;
};
