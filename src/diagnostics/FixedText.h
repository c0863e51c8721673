// Text built in a caller's fixed buffer, cut at its capacity and always zero-terminated.
// It never allocates, so the fault handler can use it.
#pragma once

#include <cstddef>
#include <cstdint>

class FixedText {
 public:
  // `size` is the buffer's size in bytes including the terminating zero; a size below 1
  // leaves the buffer untouched and the text empty.
  FixedText(char* buffer, int size);

  // Appends at most `limit` characters of `text` (up to its zero byte; null is "").
  FixedText& Append(const char* text, std::size_t limit = SIZE_MAX);
  // Appends `value` in upper-case hexadecimal with at least `minDigits` digits.
  FixedText& AppendHex(std::uintptr_t value, int minDigits);

  int Length() const { return length_; }

 private:
  void Put(char c);

  char* buffer_;
  int capacity_;  // characters that fit before the terminating zero
  int length_ = 0;
};
