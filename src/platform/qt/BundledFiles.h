// What a release archive puts beside the program for the backend module: the Qt
// plugins in plugins/ and the fonts in fonts/. A build folder or an installation
// without them uses the system's Qt plugins and font configuration.
//
// Both are set up from the running program's own folder (never from a folder the
// environment names) before the application object starts, since Qt reads its plugin
// folders and fontconfig its configuration only once.
#pragma once

#include <string>

// Qt loads plugins only from `programFolder`/plugins when that folder exists: the
// plugins of another Qt build on the machine (or in QT_PLUGIN_PATH) would not fit
// the Qt libraries beside the program.
void UseBundledPlugins(const std::string& programFolder);

// When `programFolder`/fonts holds fonts, fontconfig gets a configuration made here,
// without reading any file for it: the fonts of that folder, the system's own
// configuration and fonts when it has them, and "Courier New" resolved to Liberation
// Mono (a font with the same metrics) when no font of that name is installed. So text
// is laid out alike on every machine, and a machine with no font and no fontconfig
// configuration prints silently.
void UseBundledFonts(const std::string& programFolder);
