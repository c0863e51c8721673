// Printing of text job files: the file's lines, converted from the OEM to the ANSI code
// page, through the line printer in portrait, "Courier New" 10 pt, one-inch left and
// top margins; a line holding only a form feed starts a new page.
#pragma once

#include <string>

// Prints the text job file at `path` as one document titled "Varnholt" on Printer().
// A file that cannot be opened raises EFOpenError before any document is begun.
void PrintTextJob(const std::string& path);
