// The DPI that windows lay themselves out for, asked of the system in the newest way
// it knows. Windows 10 (1607 on) tells the DPI of each window's monitor and sizes a
// window's frame for any DPI; older systems have one DPI for the whole screen (a
// screen device context's LOGPIXELSY) and frames at that DPI. The newer calls are
// looked up when first needed, so the program still starts on Windows 7.
#pragma once

#include "platform/win32/Win32Api.h"

namespace display_dpi {

// The resolution that designed sizes are given at.
constexpr int kDesign = 96;

// The DPI of the whole screen: the one a new window starts with.
int OfSystem();
// The DPI of the monitor the window is on (the screen's where the system has one DPI).
int OfWindow(HWND window);
// The outer rectangle of a window with these styles whose client area is `client`,
// with the frame and caption the system draws at `dpi`.
RECT OuterRect(const RECT& client, DWORD style, DWORD extended_style, int dpi);

}  // namespace display_dpi
