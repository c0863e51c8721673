// The exception classes of the class library. Every failure that the program raises is
// an Exception (or derived from it); diagnostics report its class name, its message
// and the code address where it was raised.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  // Records the address of the code that constructs the exception: the place that
  // raises it. The constructor is kept out of line so that the address is the
  // raiser's, not an inlined copy's.
  explicit Exception(std::string message);
  ~Exception() override;

  virtual const char* ClassName() const { return "Exception"; }
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

  // Code address where the exception was raised; null when unknown.
  const void* Address() const { return address_; }

 private:
  std::string message_;
  const void* address_;
};

// Declares an exception class that adds nothing but its own class name.
#define KESTRIN_DECLARE_EXCEPTION(Name, Base)                 \
  class Name : public Base {                                  \
   public:                                                    \
    using Base::Base;                                         \
    const char* ClassName() const override { return #Name; }  \
  }

KESTRIN_DECLARE_EXCEPTION(EPrinter, Exception);
KESTRIN_DECLARE_EXCEPTION(ERegistryException, Exception);
KESTRIN_DECLARE_EXCEPTION(EConvertError, Exception);
KESTRIN_DECLARE_EXCEPTION(EOutOfMemory, Exception);
KESTRIN_DECLARE_EXCEPTION(EStreamError, Exception);
KESTRIN_DECLARE_EXCEPTION(EFOpenError, EStreamError);
KESTRIN_DECLARE_EXCEPTION(EReadError, EStreamError);
KESTRIN_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
