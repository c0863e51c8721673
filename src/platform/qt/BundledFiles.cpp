#include "platform/qt/BundledFiles.h"

#include <fontconfig/fontconfig.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace {

QStringList FontFiles(const QString& folder) {
  QStringList files;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files))
    files << folder + QLatin1Char('/') + name;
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

void UseBundledPlugins(const std::string& programFolder) {
  const QString plugins = QString::fromStdString(programFolder) + QStringLiteral("plugins");
  if (!QDir(plugins).exists()) return;
  // Paths set by hand replace QT_PLUGIN_PATH and the folder compiled into Qt; the
  // platform plugin has a variable of its own.
  QCoreApplication::setLibraryPaths({plugins});
  unsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
}

void UseBundledFonts(const std::string& programFolder) {
  const QStringList files = FontFiles(QString::fromStdString(programFolder) + QStringLiteral("fonts"));
  if (files.isEmpty()) return;
  FcConfig* config = FcConfigCreate();
  if (!config) return;
  const std::string text = BundledFontConfig();
  bool ready = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()), FcFalse) &&
               FcConfigBuildFonts(config);
  // Added file by file as application fonts, not as a folder: fontconfig would want to
  // write a cache for a folder, and a machine without its configuration has nowhere
  // to write it (it says so on the console).
  for (const QString& file : files)
    ready =
        ready && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(QFile::encodeName(file).constData()));
  // Kept for the rest of the process once current; without it, the system's
  // configuration, as without the folder.
  if (!ready || !FcConfigSetCurrent(config)) FcConfigDestroy(config);
}
