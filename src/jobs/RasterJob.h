// Printing of raster job files: one print document in landscape, one printed page per
// stored page, each page image scaled to fit the printable area and centred.
#pragma once

#include <string>

class TBitmap;

// Prints the raster job file at `path` as one document titled "Varnholt" on Printer().
// The document is begun before the file is opened and ended on every path once begun;
// a file that cannot be opened raises EFOpenError after the document has been ended.
void PrintRasterJob(const std::string& path);

// Stretch-draws `bitmap` on the printer's current page, keeping its proportions, into
// the page less 40 device units on every side, centred. Starts and ends no pages.
void PrintPageFitted(const TBitmap& bitmap);
