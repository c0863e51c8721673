// The application object of the Qt backend, started on first need: a run that prints
// nothing never starts the window system or the fonts.
//
// Everything in the backend that uses fonts, windows or Qt Print Support calls this
// first; the printer list without a CUPS scheduler and "Print to PDF" do not need it.
#pragma once

// Creates the application object (offscreen when there is no display) unless it
// exists, and records whether there is a display (Application.h).
void RequireQtApplication();
