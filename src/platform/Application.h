// The application object's share of the class library that the layers above need:
// where exceptions that escape event handling go, and whether a real display exists.
//
// The portable part only keeps the hooks; the Qt backend (qt/QtPlatform.cpp) calls
// ApplicationHandleException from its event dispatch and records whether it found a
// display. Tests may set both hooks themselves.
#pragma once

using ApplicationExceptionHandler = void (*)();

// Installs the handler for exceptions that escape the handling of a window message
// (the diagnostics layer sets it); nullptr drops such exceptions silently.
void SetApplicationExceptionHandler(ApplicationExceptionHandler handler);

// Hands the exception being handled to the installed handler. Must be called from
// inside a catch block: the handler may rethrow std::current_exception() to inspect
// it. Never throws; whatever the handler throws is dropped.
void ApplicationHandleException() noexcept;

// True when windows can be shown to a user; false when the program runs without a
// display (offscreen) or before the application object exists.
bool HasDisplay();
// Records what HasDisplay() answers (the application backend, or tests).
void SetHasDisplay(bool has_display);
