// The application object of the Qt backend.
#include <QApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/system/ModulePath.h"
#include "platform/PathUtils.h"
#include "platform/Printers.h"
#include "platform/qt/BundledFiles.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtBackends.h"

namespace {

// The application object: every exception that escapes the handling of an event goes
// to the program's exception handler, and the event counts as handled.
class KestrinApplication final : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      ApplicationHandleException();
      return false;
    }
  }
};

std::unique_ptr<KestrinApplication> g_application;
// What the application object is made with (the program's path only).
int* g_argc = nullptr;
char** g_argv = nullptr;

// The program never writes to the console, Qt's own warnings included.
void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

bool EnvironmentHas(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Without a display Qt would abort; with one that cannot be reached it falls back to
// the offscreen platform instead of aborting.
void ChoosePlatform() {
  if (!EnvironmentHas("DISPLAY") && !EnvironmentHas("WAYLAND_DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  } else if (!EnvironmentHas("QT_QPA_PLATFORM")) {
    setenv("QT_QPA_PLATFORM", EnvironmentHas("WAYLAND_DISPLAY") ? "wayland;xcb;offscreen" : "xcb;offscreen", 1);
  }
}

bool PlatformHasDisplay() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

void InstallQtPlatform(int& argc, char** argv) {
  qInstallMessageHandler(DropMessage);
  g_argc = &argc;
  g_argv = argv;
}

void RequireQtApplication() {
  if (g_application || !g_argc) return;
  ChoosePlatform();
  const std::string folder = ExtractFilePath(ExecutablePath());
  UseBundledPlugins(folder);
  g_application = std::make_unique<KestrinApplication>(*g_argc, g_argv);
  SetHasDisplay(PlatformHasDisplay());
}

void ShutdownQtPlatform() {
  // Windows that nobody freed (a document never ended leaves its progress window)
  // belong to the application object and go before the toolkit does.
  Application().DestroyForms();
  FreePrinter();
  SetHasDisplay(false);
  g_application.reset();
}
