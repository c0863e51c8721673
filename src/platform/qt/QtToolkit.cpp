/*
 * Builds the module's table of Qt backends once, on the first call, and returns that same static
 * table every time; MakeQtFontMeasure turns the QtFontMeasure constructor into a factory for the
 * table.
 */
#include "platform/BackendModule.h"
#include "platform/qt/QtBackends.h"
#include "platform/qt/QtFontMeasure.h"
#include "platform/qt/QtQueuePaper.h"

namespace {

std::unique_ptr<FontMeasure> MakeQtFontMeasure(const DeviceFont& font, int dpi) {
  return std::make_unique<QtFontMeasure>(font, dpi);
}

}  // namespace

const ToolkitModule& QtToolkit() {
  static const ToolkitModule toolkit{MakeQtPrintDialog, MakeQtFormWindow, MakeQtFontMeasure, OpenQtQueuePaper,
                                     ShutdownQtPlatform};
  return toolkit;
}
