// The Qt backends of the platform layer: the toolkit module (BackendModule.h), which
// the program loads on first need, and which tests link directly.
#pragma once

#include <memory>

#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/PrintDevice.h"

// Silences Qt's own messages and keeps argc and argv for the application object,
// which is created on first need and which they must outlive (QtApplication.h).
void InstallQtPlatform(int& argc, char** argv);
// Frees the windows, the printer object and the application object, in that order.
void ShutdownQtPlatform();

// The print dialog of the setup mode, and the progress window of the line printer,
// installed directly: for tests of the real ones (the program gets them through the
// backend module).
void InstallQtPrintDialog();
void InstallQtProgressWindow();

// What the toolkit module provides (InstallQtPlatform first); tests install it with
// SetToolkitProvider(QtToolkit).
struct ToolkitModule;
const ToolkitModule& QtToolkit();
std::unique_ptr<PrintDialogBackend> MakeQtPrintDialog();
std::unique_ptr<FormWindow> MakeQtFormWindow(TForm& form);
