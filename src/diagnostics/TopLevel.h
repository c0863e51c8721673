// The routes by which an exception that nothing handles reaches the exception log,
// and the program block's top-level handler.
#pragma once

#include <functional>
#include <string>

// Start-up of diagnostics; main calls it first thing (RunProgramBlock calls it too, so
// it is never missed). Reads the exception-log switch once, works out the log path, and
// installs the shut-down route (std::terminate handler), the processor fault handlers
// and the application object's exception handler. Later calls do nothing.
void InitialiseDiagnostics();

// The program block's top-level handler: runs `body`; when an exception leaves it
// (after every clean-up on its way has run), reports it through ShowException and
// returns 1; returns 0 when the body returns normally.
int RunProgramBlock(const std::function<void()>& body);

// The window-message route: call it inside a catch block. Reports the exception being
// handled through ShowException and returns, so the program goes on.
void HandleApplicationException();

// The job file that a processor fault (or an exception escaping a noexcept boundary)
// deletes before the process ends, so that the same job cannot crash every following
// run. The queue registers the file before it prints it and clears it after deleting
// it. Everything the fault handler needs is prepared here, outside the handler.
void SetFaultCleanupFile(const std::string& path);
void ClearFaultCleanupFile();
