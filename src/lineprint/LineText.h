// The line printer's text helpers: blanks, tabs, words, cells, column specs and
// macros, on byte strings in the ANSI code page. A break point is any byte <= 0x20;
// a word ends at its blank (0x20).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Classes.h"

// count blanks; empty when count <= 0.
std::string Spaces(int count);
// Each tab (byte 9) becomes blanks up to the next multiple of tabSize (columns counted
// from 0, in characters). A tabSize below 1 turns every tab into one blank.
std::string ExpandTabs(std::string_view text, int tabSize);
// The word that begins at the 1-based index, with its trailing blank (0x20); the rest
// of the text when it holds no blank; empty beyond the end.
std::string NextWord(const std::string& text, int index);
// text up to and including its last byte <= 0x20; text unchanged when it has none.
std::string CutAtLastSpace(const std::string& text);

// Clears list and fills it with the cells of text separated by "|": n separators give
// n + 1 cells.
void SplitCells(const std::string& text, TStringList& list);
// Reads one column spec: an optional alignment character ("<", ">", "^") and a width
// in the user's number format. An empty spec, a lone alignment character, or a width
// that is not a number take defaultWidth.
void ParseColumnSpec(const std::string& spec, float defaultWidth, TAlignment& alignment, float& width);
// Replaces every occurrence of macro in text by value; returns text unchanged when
// value itself contains macro.
std::string ReplaceMacro(const std::string& macro, const std::string& value, const std::string& text);

// Whether a line may be broken after c: any byte <= 0x20.
inline bool IsBreakPoint(char c) { return static_cast<unsigned char>(c) <= 0x20; }
// Length of the word of text that begins at from, with its trailing blank, looking no
// further than limit: a word running past limit counts as reaching it.
std::size_t NextWordLength(std::string_view text, std::size_t from, std::size_t limit);
// Length of text up to and including its last break point; all of it when it has none.
std::size_t CutAtLastSpaceLength(std::string_view text);
