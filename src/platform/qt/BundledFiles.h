// What a release archive puts beside the program for the toolkit module: the Qt
// plugins in plugins/ (its fonts are the printing module's, print/BundledFonts.h). A
// build folder or an installation without them uses the system's Qt plugins.
//
// Set up from the running program's own folder (never from a folder the environment
// names) before the application object starts, since Qt reads its plugin folders only
// once.
#pragma once

#include <string>

// Qt loads plugins only from `programFolder`/plugins when that folder exists: the
// plugins of another Qt build on the machine (or in QT_PLUGIN_PATH) would not fit
// the Qt libraries beside the program.
void UseBundledPlugins(const std::string& programFolder);
