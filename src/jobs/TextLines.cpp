#include "jobs/TextLines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/FileStream.h"

namespace {

class FileSource final : public TextSource {
 public:
  // Reading denies writers, as the job's file is opened.
  explicit FileSource(const std::string& path) : stream_(path, fmOpenRead | fmShareDenyWrite) {}
  std::size_t Read(char* into, std::size_t count) override {
    return static_cast<std::size_t>(stream_.Read(into, static_cast<std::int64_t>(count)));
  }

 private:
  TFileStream stream_;
};

class MemorySource final : public TextSource {
 public:
  explicit MemorySource(std::string_view text) : rest_(text) {}
  std::size_t Read(char* into, std::size_t count) override {
    const std::size_t n = std::min(count, rest_.size());
    std::memcpy(into, rest_.data(), n);
    rest_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view rest_;
};

}  // namespace

TextLines::TextLines(std::unique_ptr<TextSource> source, std::size_t piece_bytes)
    : source_(std::move(source)),
      buffer_(std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(piece_bytes, 1))),
      capacity_(std::max<std::size_t>(piece_bytes, 1)) {
  ReadMore();
}

TextLines TextLines::Open(const std::string& path) { return TextLines(std::make_unique<FileSource>(path)); }

TextLines TextLines::Split(std::string_view text, std::size_t piece_bytes) {
  return TextLines(std::make_unique<MemorySource>(text), piece_bytes);
}

bool TextLines::Next(std::span<char>& line) {
  for (;;) {
    // One pass over the bytes not yet looked at: the CR search goes no further than
    // the next LF, whose place is remembered from line to line.
    const std::size_t from = std::max(line_, scanned_);
    const std::size_t lf = NextLf(from);
    char* const base = buffer_.get();
    const void* cr = std::memchr(base + from, '\r', lf - from);
    const std::size_t stop = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - base) : lf;
    if (stop == end_) {
      // No line end in what was read: the line goes on in the next piece, or it is
      // the last line, ended by the end of the text.
      scanned_ = end_;
      if (ReadMore()) continue;
      if (line_ == end_) return false;
      line = {buffer_.get() + line_, end_ - line_};
      line_ = end_;
      return true;
    }
    if (base[stop] == '\r' && stop + 1 == end_ && !finished_) {
      // A CR as the last byte read: whether an LF follows is in the next piece.
      scanned_ = stop;
      ReadMore();
      continue;
    }
    line = {base + line_, stop - line_};
    line_ = stop + (base[stop] == '\r' && stop + 1 < end_ && base[stop + 1] == '\n' ? 2 : 1);
    scanned_ = line_;
    return true;
  }
}

std::size_t TextLines::NextLf(std::size_t from) {
  std::size_t search = from;
  if (lf_ != kUnknown && lf_from_ <= from && from <= lf_) {
    // No LF lies between lf_from_ and lf_: either lf_ is the one, or the bytes read
    // since are searched from there on.
    if (lf_ < end_ && buffer_[lf_] == '\n') return lf_;
    search = lf_;
  }
  const void* hit = std::memchr(buffer_.get() + search, '\n', end_ - search);
  lf_from_ = from;
  lf_ = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.get()) : end_;
  return lf_;
}

bool TextLines::ReadMore() {
  if (finished_) return false;
  if (line_ > 0) {
    // The unfinished line moves to the front; what is known about its bytes moves
    // with them.
    std::memmove(buffer_.get(), buffer_.get() + line_, end_ - line_);
    if (lf_ != kUnknown && lf_ >= line_) {
      lf_from_ = std::max(lf_from_, line_) - line_;
      lf_ -= line_;
    } else {
      lf_ = kUnknown;
    }
    scanned_ -= line_;
    end_ -= line_;
    line_ = 0;
  }
  if (end_ == capacity_) {
    // A line longer than the buffer: the buffer doubles, so a line of any length is
    // read in time that follows its length.
    auto larger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
    std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    capacity_ *= 2;
  }
  const std::size_t got = source_->Read(buffer_.get() + end_, capacity_ - end_);
  if (got == 0) {
    finished_ = true;
    return false;
  }
  if (const void* nul = std::memchr(buffer_.get() + end_, '\0', got)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(nul) - buffer_.get());
    finished_ = true;  // nothing after the NUL is text, nor read
    return true;
  }
  end_ += got;
  return true;
}
