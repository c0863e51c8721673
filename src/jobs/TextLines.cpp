#include "jobs/TextLines.h"

#include <cstring>
#include <string_view>

#include "platform/FileStream.h"

namespace {

// Cuts text that arrives in pieces into lines, by the rules of SplitTextLines: a line
// may span pieces, and a CR at the end of one piece pairs with an LF at the start of
// the next. Each line goes to the handler as it completes.
class LineSplitter {
 public:
  // Takes the next piece; returns false once the text has ended at a NUL byte.
  template <class Handler>
  bool Feed(std::string_view piece, Handler&& on_line) {
    if (ended_) return false;
    const std::size_t nul = piece.find('\0');
    if (nul != std::string_view::npos) piece = piece.substr(0, nul);
    std::size_t i = 0;
    if (after_cr_ && !piece.empty() && piece[0] == '\n') i = 1;
    if (!piece.empty()) after_cr_ = false;
    std::size_t start = i;
    for (; i < piece.size(); ++i) {
      const char c = piece[i];
      if (c != '\r' && c != '\n') continue;
      EndLine(piece.substr(start, i - start), on_line);
      if (c == '\r') {
        if (i + 1 == piece.size())
          after_cr_ = true;
        else if (piece[i + 1] == '\n')
          ++i;
      }
      start = i + 1;
    }
    partial_.append(piece.substr(start));
    ended_ = nul != std::string_view::npos;
    return !ended_;
  }

  // Ends the text: a last line without a line end, if any, goes to the handler.
  template <class Handler>
  void Finish(Handler&& on_line) {
    if (!partial_.empty()) on_line(std::string_view(partial_));
    partial_.clear();
  }

 private:
  template <class Handler>
  void EndLine(std::string_view tail, Handler& on_line) {
    if (partial_.empty()) {
      on_line(tail);
      return;
    }
    partial_.append(tail);
    on_line(std::string_view(partial_));
    partial_.clear();
  }

  std::string partial_;  // the start of a line that the last piece left open
  bool after_cr_ = false, ended_ = false;
};

constexpr std::size_t kReadPiece = std::size_t{1} << 16;

// Feeds the stream from where it stands to its end, or to the text's NUL, through a
// new splitter.
template <class Handler>
void SplitStream(TFileStream& stream, Handler&& on_line) {
  LineSplitter splitter;
  std::string buffer(kReadPiece, '\0');
  for (std::int64_t got; (got = stream.Read(buffer.data(), static_cast<std::int64_t>(buffer.size()))) > 0;)
    if (!splitter.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), on_line)) break;
  splitter.Finish(on_line);
}

}  // namespace

void SplitTextLines(const std::string& text, TStrings& lines) {
  lines.Clear();
  LineSplitter splitter;
  const auto add = [&lines](std::string_view line) { lines.Add(std::string(line)); };
  splitter.Feed(text, add);
  splitter.Finish(add);
}

// The file is read twice: once to count its lines, so that the list is allocated once
// at its final size, then to fill it. Neither pass holds more of the file than one
// piece: a report of many megabytes costs the memory of its lines only, and fresh
// memory is what a long report's load spends its time on.
void LoadTextLines(const std::string& path, TStrings& lines) {
  TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
  std::size_t count = 0;
  SplitStream(stream, [&count](std::string_view) { ++count; });
  stream.Seek(0, soBeginning);
  lines.Clear();
  std::vector<std::string>& items = lines.Items();
  items.reserve(count);
  SplitStream(stream, [&items](std::string_view line) { items.emplace_back(line); });
}
