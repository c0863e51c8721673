#include "platform/qt/BundledFiles.h"

#include <stdlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QString>

void UseBundledPlugins(const std::string& programFolder) {
  const QString plugins = QString::fromStdString(programFolder) + QStringLiteral("plugins");
  if (!QDir(plugins).exists()) return;
  // Paths set by hand replace QT_PLUGIN_PATH and the folder compiled into Qt; the
  // platform plugin has a variable of its own.
  QCoreApplication::setLibraryPaths({plugins});
  unsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
}
