#include "platform/print/BundledFonts.h"

#include <dirent.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The font files of `folder` (*.ttf, *.otf), in name order.
std::vector<std::string> FontFiles(const std::string& folder) {
  std::vector<std::string> files;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return files;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.front() != '.' && (name.ends_with(".ttf") || name.ends_with(".otf"))) files.push_back(folder + "/" + name);
  }
  closedir(dir);
  std::sort(files.begin(), files.end());
  return files;
}

std::string BundledFontConfig() {
  // The rule comes before the system's configuration, so that its own aliases for
  // "Courier New" (fonts of other metrics among them) come after Liberation Mono.
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
         "  <match target=\"pattern\">\n"
         "    <test name=\"family\"><string>Courier New</string></test>\n"
         "    <edit name=\"family\" mode=\"append\" binding=\"strong\"><string>Liberation Mono</string></edit>\n"
         "  </match>\n"
         "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
         "</fontconfig>\n";
}

}  // namespace

void UseBundledFonts(const std::string& programFolder) {
  const std::vector<std::string> files = FontFiles(programFolder + "fonts");
  if (files.empty()) return;
  FcConfig* config = FcConfigCreate();
  if (!config) return;
  const std::string text = BundledFontConfig();
  bool ready = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()), FcFalse) &&
               FcConfigBuildFonts(config);
  // Added file by file as application fonts, not as a folder: fontconfig would want to
  // write a cache for a folder, and a machine without its configuration has nowhere
  // to write it (it says so on the console).
  for (const std::string& file : files)
    ready = ready && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
  // Kept for the rest of the process once current; without it, the system's
  // configuration, as without the folder.
  if (!ready || !FcConfigSetCurrent(config)) FcConfigDestroy(config);
}
