// The real backends of the system the program runs on: its printers, the print dialog,
// the progress window and the application object. main installs them once, before
// anything prints or shows a window, and shuts them down at the very end; tests leave
// them out and install recording backends instead.
//
// Implemented once per system and chosen by CMake: on Linux by the loader of the
// backend module (posix/PlatformBackends.cpp, see BackendModule.h), which installs
// stand-ins that load the module on first need; on Windows by
// win32/gdi/Win32PlatformBackends.cpp, linked in.
#pragma once

// `programPath` is the program's own path as the system passed it (argv[0]); it must
// stay valid until ShutdownPlatformBackends. The arguments after it are never handed
// on: their text is the host's and must never be taken for an option of a toolkit.
void InstallPlatformBackends(char* programPath);

// Frees every window that is left, the printer object and the application object, in
// that order.
void ShutdownPlatformBackends();
