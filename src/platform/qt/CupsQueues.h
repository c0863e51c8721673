// Questions to the CUPS scheduler that Qt Print Support cannot answer, each bounded
// by a short timeout so that a missing, stopped or hung scheduler never makes the
// program wait.
#pragma once

#include <string>

// True when a CUPS scheduler answers a request within about two seconds. Without
// one, the printer list holds only the built-in printers and Qt is never asked.
bool CupsAnswers();

// The default resolution in dots per inch that CUPS reports for `queue`, or 0 when
// it reports none (or cannot be reached).
int CupsDefaultResolution(const std::string& queue);
