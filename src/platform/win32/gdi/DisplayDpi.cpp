/*
 * Looks up newer user32 DPI functions at run time and falls back step by step: from the window's
 * DPI to the system's, then to the screen context's LOGPIXELSY, then to 96.
 */
#include "platform/win32/gdi/DisplayDpi.h"

#include "platform/PrintDevice.h"

namespace display_dpi {

namespace {

// A function of user32 that older systems lack: null there.
template <typename Function>
Function* User32Function(const char* name) {
  const HMODULE user32 = GetModuleHandleA("user32.dll");
  const FARPROC found = user32 ? GetProcAddress(user32, name) : nullptr;
  // FARPROC is converted through a plain function pointer before becoming the wanted type.
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(found));
}

int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  if (!screen) return kDesign;
  const int ppi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A zero or negative answer counts as unknown.
  return ppi > 0 ? ppi : kDesign;
}

}  // namespace

int OfSystem() {
  // The lookup is static, so it runs once, on the first call.
  static auto* const get_dpi_for_system = User32Function<decltype(GetDpiForSystem)>("GetDpiForSystem");
  const int dpi = get_dpi_for_system ? static_cast<int>(get_dpi_for_system()) : 0;
  return dpi > 0 ? dpi : ScreenPixelsPerInch();
}

int OfWindow(HWND window) {
  static auto* const get_dpi_for_window = User32Function<decltype(GetDpiForWindow)>("GetDpiForWindow");
  const int dpi = get_dpi_for_window ? static_cast<int>(get_dpi_for_window(window)) : 0;
  // A zero answer, as for an invalid window, falls back to the system's DPI.
  return dpi > 0 ? dpi : OfSystem();
}

RECT OuterRect(const RECT& client, DWORD style, DWORD extended_style, int dpi) {
  static auto* const adjust_for_dpi = User32Function<decltype(AdjustWindowRectExForDpi)>("AdjustWindowRectExForDpi");
  RECT outer = client;
  // If the newer call is missing or fails, `outer` is reset from `client`, since a failed call may
  // have changed it. AdjustWindowRectEx then sizes the frame for the system's DPI, whatever `dpi`
  // is.
  if (!adjust_for_dpi || !adjust_for_dpi(&outer, style, FALSE, extended_style, static_cast<UINT>(dpi))) {
    outer = client;
    AdjustWindowRectEx(&outer, style, FALSE, extended_style);
  }
  return outer;
}

}  // namespace display_dpi
