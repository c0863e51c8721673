// The numbers a document keeps until it ends come back as they were added and changed,
// whether their blocks stayed in memory or went to the temporary file.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/pdf/SpilledNumbers.h"

namespace {

std::vector<std::uint64_t> ReadBack(const SpilledNumbers& numbers) {
  std::vector<std::uint64_t> values;
  numbers.ForEach([&](std::uint64_t value) { values.push_back(value); });
  return values;
}

TEST(SpilledNumbers, GiveBackWhatWasAddedAndChangedWhereverItWaits) {
  constexpr std::size_t kBlock = SpilledNumbers::kBlock;
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock, 2 * kBlock + 1, 5 * kBlock + 17,
                                  std::size_t{200000}}) {
    SCOPED_TRACE(count);
    SpilledNumbers numbers;
    std::vector<std::uint64_t> expected;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t value = (i * 7919) ^ (std::uint64_t{i} << 40);  // past 4 GiB too
      numbers.Add(value);
      expected.push_back(value);
    }
    // Changed afterwards: numbers in the first, long spilled blocks and in the last ones.
    for (const std::size_t index : {std::size_t{0}, std::size_t{1}, kBlock + 3, count / 2, count - 1}) {
      if (index >= count) continue;
      numbers.Set(index, expected[index] = 0xFEED0000 + index);
    }
    ASSERT_EQ(numbers.Size(), count);
    EXPECT_EQ(ReadBack(numbers), expected);
    for (const std::size_t index : {std::size_t{0}, kBlock, count / 3, count - 1}) {
      if (index < count) {
        EXPECT_EQ(numbers.At(index), expected[index]) << index;
      }
    }
  }
}

}  // namespace
