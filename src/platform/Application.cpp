#include "platform/Application.h"

namespace {
ApplicationExceptionHandler g_handler = nullptr;
bool g_has_display = false;
}  // namespace

void SetApplicationExceptionHandler(ApplicationExceptionHandler handler) { g_handler = handler; }

void ApplicationHandleException() noexcept {
  if (!g_handler) return;
  try {
    g_handler();
  } catch (...) {
    // A failing handler must not take the event loop down with it.
  }
}

bool HasDisplay() { return g_has_display; }

void SetHasDisplay(bool has_display) { g_has_display = has_display; }
