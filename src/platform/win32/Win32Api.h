// The Windows headers for backends that also include the portable platform headers.
//
// The portable headers declare some of the system's own names as constants of the
// same values (HORZRES, TRANSPARENT, HTLEFT, DEFAULT_CHARSET...), where <windows.h>
// makes them macros that would rewrite those declarations. Include this instead of
// <windows.h>, before any portable header: it drops those macros, so the names mean
// the portable constants, which hold the system's values. TextOut is dropped as well:
// the device's TextOut method must keep its name; call TextOutA by name.
#pragma once

#include <windows.h>
#include <winspool.h>
#include <commdlg.h>

#undef HORZRES
#undef VERTRES
#undef LOGPIXELSX
#undef LOGPIXELSY
#undef PHYSICALWIDTH
#undef PHYSICALHEIGHT
#undef PHYSICALOFFSETX
#undef PHYSICALOFFSETY
#undef TRANSPARENT
#undef OPAQUE
#undef DEFAULT_CHARSET
#undef TextOut
#undef HTNOWHERE
#undef HTCLIENT
#undef HTCAPTION
#undef HTLEFT
#undef HTRIGHT
#undef HTTOP
#undef HTTOPLEFT
#undef HTTOPRIGHT
#undef HTBOTTOM
#undef HTBOTTOMLEFT
#undef HTBOTTOMRIGHT
