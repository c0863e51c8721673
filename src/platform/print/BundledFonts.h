// The fonts a release archive puts beside the program, in fonts/. A build folder or an
// installation without them uses the system's font configuration.
//
// Set up from the running program's own folder (never from a folder the environment
// names) before the first font is used, by the printing module's entry, so that the
// lean font measure and the toolkit's fonts both find it in place: fontconfig reads
// its configuration only once.
#pragma once

#include <string>

// When `programFolder`/fonts holds fonts, fontconfig gets a configuration made here,
// without reading any file for it: the fonts of that folder, the system's own
// configuration and fonts when it has them, and "Courier New" resolved to Liberation
// Mono (a font with the same metrics) when no font of that name is installed. So text
// is laid out alike on every machine, and a machine with no font and no fontconfig
// configuration prints silently.
void UseBundledFonts(const std::string& programFolder);
