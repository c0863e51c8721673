// Arbitrary text as a .reg hive file. Whatever parses must survive the store's round
// trip: the text written for the tree parses again, to a tree that is written as the
// very same text (so no name, type or data byte changes on the way).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/posix/RegParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t error_line = 0;
  auto tree = ParseRegText(text, &error_line);
  if (!tree) {
    if (error_line == 0) std::abort();  // a refusal always names its line
    return 0;
  }
  const std::string written = FormatRegText(**tree);
  auto again = ParseRegText(written);
  if (!again) std::abort();
  if (FormatRegText(**again) != written) std::abort();
  return 0;
}
