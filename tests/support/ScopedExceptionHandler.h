// Installs the application's exception handler for as long as the object lives; when
// it goes no handler is installed (the state a test process starts in), even when an
// assertion ended the test early.
#pragma once

#include "platform/Application.h"

class ScopedExceptionHandler {
 public:
  explicit ScopedExceptionHandler(ApplicationExceptionHandler handler) { SetApplicationExceptionHandler(handler); }
  ~ScopedExceptionHandler() { SetApplicationExceptionHandler(nullptr); }
  ScopedExceptionHandler(const ScopedExceptionHandler&) = delete;
  ScopedExceptionHandler& operator=(const ScopedExceptionHandler&) = delete;
};
