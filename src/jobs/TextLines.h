// The lines of a text job file.
#pragma once

#include <string>

#include "platform/Classes.h"

// Splits text into lines: CR LF, a lone CR and a lone LF each end a line (so LF CR is
// two line ends), a line end at the very end adds no line, and the text ends at the
// first NUL byte. The lines replace the list's contents.
void SplitTextLines(const std::string& text, TStrings& lines);

// Reads the file at path and splits it as above, in pieces: memory holds the lines, not
// the file as well. The file is opened denying writers:
// one that another process holds open for writing raises EFOpenError (as does a file
// that is missing or unreadable), naming the full path.
void LoadTextLines(const std::string& path, TStrings& lines);
