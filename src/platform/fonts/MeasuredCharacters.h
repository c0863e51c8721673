// The characters whose advance the FreeType engine gives: printable Latin-1 (the soft
// hyphen left out: Qt shapes it) and the other printable characters of Windows-1252.
// Qt measures each of these in the face itself whenever the face has it; beyond them,
// it measures some characters in a fallback font even when the face has them.
#pragma once

#include <vector>

inline constexpr int kMeasuredSlots = 256 + 27;

// The character's place among the measured ones (0 to kMeasuredSlots - 1), or -1.
int MeasuredSlot(char32_t ch);

// Every measured character, in the order of their slots (which have gaps).
const std::vector<char32_t>& MeasuredCharacters();
