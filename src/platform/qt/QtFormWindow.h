// The Qt windows behind TForm (installed by InstallQtProgressWindow, QtBackends.h).
#pragma once

class QWidget;
class TForm;

// The top-level widget that shows form, or null when the form has no Qt window (no Qt
// backend installed, or no application object when the form was made). For tests.
QWidget* QtWidgetOf(const TForm& form);
