// Printing of text job files: the file's lines, converted from the OEM to the ANSI code
// page, through the line printer in portrait, "Courier New" 10 pt, one-inch left and
// top margins; a line holding only a form feed starts a new page.
#pragma once

#include <functional>
#include <string>

#include "jobs/TextLines.h"

// Prints the text job file at `path` as one document titled "Varnholt" on Printer().
// The file is read a piece at a time while it prints. A file that cannot be opened
// raises EFOpenError, and one whose first piece cannot be read EReadError, before any
// document is begun. A read that fails later raises EReadError once the lines before
// it are printed and the document is ended: the job fails with the reason logged,
// rather than print the file cut short as if it were whole.
void PrintTextJob(const std::string& path);

// PrintTextJob with the lines from what `open` returns, called where PrintTextJob opens
// the file: the seam where tests put reads that fail.
void PrintTextLines(const std::function<TextLines()>& open);
