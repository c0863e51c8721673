// The exception classes of the class library. Every failure that the program raises is
// an Exception (or derived from it); diagnostics report its class name, its message
// and the code address where it was raised.
#pragma once

#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
 public:
  // Records the address of the code that constructs the exception: the place that
  // raises it. Every constructor down the class chain is forced inline (also in
  // unoptimised builds), so the out-of-line helper's return address lies inside the
  // raising function, not inside a derived class's constructor.
  __attribute__((always_inline)) explicit Exception(std::string message)
      : message_(std::move(message)), address_(CallerAddress()) {}
  ~Exception() override;

  virtual const char* ClassName() const { return "Exception"; }
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

  // Code address where the exception was raised; null when unknown.
  const void* Address() const { return address_; }

 private:
  // The return address of its own call: a code address in the calling function.
  static const void* CallerAddress();

  std::string message_;
  const void* address_;
};

// Declares an exception class that adds nothing but its own class name.
#define KESTRIN_DECLARE_EXCEPTION(Name, Base)                 \
  class Name : public Base {                                  \
   public:                                                    \
    __attribute__((always_inline)) explicit Name(std::string message) \
        : Base(std::move(message)) {}                         \
    const char* ClassName() const override { return #Name; }  \
  }

KESTRIN_DECLARE_EXCEPTION(EPrinter, Exception);
// The printing system did not take the document because it could not be reached or
// accepts no job at all now: a print server that does not answer or refuses the
// connection, a queue that rejects jobs or is gone, a server that is unavailable or
// wants credentials or a certificate the program cannot give. The job itself is not
// at fault, so the queue keeps its file for the next run (SpoolQueue.h). Raised only
// by printer backends, and only before the printing system has taken the whole
// document.
KESTRIN_DECLARE_EXCEPTION(EPrinterUnavailable, EPrinter);
KESTRIN_DECLARE_EXCEPTION(ERegistryException, Exception);
KESTRIN_DECLARE_EXCEPTION(EConvertError, Exception);
KESTRIN_DECLARE_EXCEPTION(EOutOfMemory, Exception);
KESTRIN_DECLARE_EXCEPTION(EStreamError, Exception);
KESTRIN_DECLARE_EXCEPTION(EFOpenError, EStreamError);
KESTRIN_DECLARE_EXCEPTION(EReadError, EStreamError);
KESTRIN_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
KESTRIN_DECLARE_EXCEPTION(EInOutError, Exception);
