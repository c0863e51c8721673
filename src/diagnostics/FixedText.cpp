/*
 * Builds text in a caller's fixed buffer through Put, which drops characters past the capacity and
 * rewrites the terminating zero after each one, so the buffer holds a string at every step.
 */
#include "diagnostics/FixedText.h"

FixedText::FixedText(char* buffer, int size)
    : buffer_(size >= 1 ? buffer : nullptr), capacity_(size >= 1 ? size - 1 : 0) {
  if (buffer_) buffer_[0] = '\0';
}

void FixedText::Put(char c) {
  if (length_ >= capacity_) return;
  buffer_[length_++] = c;
  buffer_[length_] = '\0';
}

FixedText& FixedText::Append(const char* text, std::size_t limit) {
  if (!text) return *this;
  for (std::size_t i = 0; i < limit && text[i] != '\0'; ++i) Put(text[i]);
  return *this;
}

FixedText& FixedText::AppendHex(std::uintptr_t value, int minDigits) {
  char digits[2 * sizeof value];
  int count = 0;
  do {
    digits[count++] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  // Digits are gathered lowest first, then zero-padded and written in reverse: 0x1A with minDigits
  // 8 gives 0000001A.
  for (int i = count; i < minDigits; ++i) Put('0');
  while (count > 0) Put(digits[--count]);
  return *this;
}
