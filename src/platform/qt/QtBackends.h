// The Qt backends of the platform layer. main installs them once, before anything
// prints or shows a window; each replaces the "no printer / no window" default that
// the portable layer has without them.
#pragma once

#include <memory>

#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/PrintDevice.h"

// Silences Qt's own messages and installs the Qt print device as the printer
// object's device. The application object is created on first need, with argc and
// argv, which must outlive it (QtApplication.h).
void InstallQtPlatform(int& argc, char** argv);
// Frees the printer object and the application object, in that order.
void ShutdownQtPlatform();

// The print dialog of the setup mode, and the progress window of the line printer,
// installed directly: for tests of the real ones (the program gets them through the
// backend module).
void InstallQtPrintDialog();
void InstallQtProgressWindow();

// What the Install functions install, for the backend module (BackendModule.h) to
// hand to the program's loader. The device and the windows need InstallQtPlatform
// first.
std::unique_ptr<PrintDevice> MakeQtPrintDevice();
std::unique_ptr<PrintDialogBackend> MakeQtPrintDialog();
std::unique_ptr<FormWindow> MakeQtFormWindow(TForm& form);
