// A text source for tests of reads that fail part way through a text.
#pragma once

#include <algorithm>
#include <string>

#include "jobs/TextLines.h"
#include "platform/Exceptions.h"

// Gives a text, then raises EReadError as the system's read would once `good` bytes
// have been given; counts the reads asked of it in `reads`.
class FailingTextSource final : public TextSource {
 public:
  FailingTextSource(std::string text, std::size_t good, int& reads)
      : text_(std::move(text)), good_(good), reads_(reads) {}
  std::size_t Read(char* into, std::size_t count) override {
    ++reads_;
    if (given_ >= good_) throw EReadError("Stream read error. Input/output error");
    const std::size_t n = std::min({count, good_ - given_, text_.size() - given_});
    text_.copy(into, n, given_);
    given_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t good_, given_ = 0;
  int& reads_;
};
