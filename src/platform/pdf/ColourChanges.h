// Where the colour changes along one row of a one-bit image: the run-length view that
// fax coding works on.
#pragma once

#include <cstdint>

// Three copies of the width follow the changes, so that a coder looking one or two
// changes past the last one reads the row's end instead of running off.
constexpr int kChangeSentinels = 3;

// Writes into `changes` the positions x (0 <= x < width) where pixel x differs from
// pixel x - 1, the pixel before the row counting as white, in increasing order, then
// the sentinels; returns the number of changes (sentinels not counted). `changes`
// holds at least width + kChangeSentinels entries. Row bits are most significant bit
// first, a clear bit black; only the ceil(width / 8) bytes of the row are read.
// Works 64 pixels at a time, so a white stretch costs a compare per 64 pixels.
int FindColourChanges(const std::uint8_t* row, int width, std::int32_t* changes);
