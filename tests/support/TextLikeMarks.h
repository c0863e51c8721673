// A picture like a page of text for image tests: lines of letter cells, each a ring of
// some size, some with a slanted stroke, each a little off its cell's centre; mostly
// white. Under G4 it packs smaller than under Flate, as printed text does (marks of
// straight strokes at fixed places repeat exactly and suit Flate better than any real
// text does).
#pragma once

#include <cmath>
#include <cstdlib>

inline bool TextLikeMark(int x, int y) {
  const int line = y % 60, column = x % 24;
  if (line < 16 || line >= 48) return false;
  const unsigned cell = static_cast<unsigned>(x / 24 * 7919 + y / 60 * 104729) * 2654435761u;
  const int dx = 2 * column - 24 - static_cast<int>(cell >> 29), dy = 2 * (line - 32) - static_cast<int>(cell >> 26 & 7);
  const int radius = 10 + static_cast<int>(cell >> 22 & 7), distance = static_cast<int>(std::sqrt(dx * dx + dy * dy));
  return std::abs(distance - radius) < 3 || (cell >> 21 & 1 && std::abs(dx - dy / 3) < 3 && std::abs(dy) < 28);
}
