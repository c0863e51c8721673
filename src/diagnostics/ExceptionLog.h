// The exception log: every exception that nothing in the program handles is formatted
// into one entry and appended to the log file beside the executable (its path with the
// extension ".log") while the exception-log switch is on. Nothing is ever shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "platform/system/ModuleInfo.h"

// What the log knows about a caught object: its class name and its message. The
// message is empty for objects that are not of the base class Exception, except that
// std::bad_alloc is reported as the run time's EOutOfMemory with "Out of memory".
struct ExceptionObject {
  std::string className;
  std::string message;
};

// Describes a caught object (see ExceptionObject) and gives the code address where it
// was raised: Exception::Address() for an Exception, null for everything else.
ExceptionObject DescribeException(const std::exception_ptr& caught);
const void* ExceptionAddress(const std::exception_ptr& caught);

// Fills `buffer` with the zero-terminated exception text of one entry (at most
// size - 1 characters, cut where it does not fit) and returns its length:
//   "Exception <class> in module <module> at <address>." CR LF <message><end mark> CR LF
// The module is the file name of the executable or shared library that contains
// `address`, and the address is printed relative to that module's base (8 upper-case
// hex digits, more only when the offset does not fit in 32 bits). An address in no
// module is printed minus 0x1000 with the executable's name; a null address stays 0.
// The end mark is "." when the message is not empty and does not end with one.
int ExceptionErrorMessage(const ExceptionObject& object, const void* address, char* buffer,
                          int size);

// Where an entry places `address`: in `module`, the loader's answer for it (null when
// it lies in no module), at its distance from the module's base; otherwise in the
// executable, at the address minus 0x1000, a null address staying 0. The name points
// into `module` or into static storage. Safe inside a signal handler.
struct ModuleOffset {
  const char* moduleName;
  std::uintptr_t offset;
};
ModuleOffset OffsetInModule(const void* address, const ModuleLocation* module);

// Same text from already resolved parts; uses no heap and no locks, so the processor
// fault handler can call it. `moduleName` is cut to 260 characters.
int FormatExceptionText(char* buffer, int size, const char* className, const char* moduleName,
                        std::uintptr_t address, const char* message);

// Formats the object into a 1024-byte buffer (so the text holds at most 1023
// characters) and appends it to the log when the switch is on. Returns to the caller.
void ShowException(const ExceptionObject& object, const void* address);
// Reports a caught object with the address where it was raised.
void ShowException(const std::exception_ptr& caught);

// Appends `text` (up to its zero byte) and two line ends (CR LF CR LF) to the log file,
// creating it when missing and never truncating it. Any failure loses the entry
// silently. A symbolic link is followed only when it names a file in the log's own
// folder; other writers are held off while the entry is written.
void AppendToLog(const char* text);

// Works out the log path and the executable's file name once and keeps them in static
// storage, so the fault handler can write an entry without allocating. AppendToLog does
// it on first use; start-up does it early.
void PrepareExceptionLog();
// The executable's file name without its folder, as prepared (prepares it when needed).
const char* ExecutableFileName();
// Appends a text to the prepared log path: safe inside a signal handler once
// PrepareExceptionLog has run; does nothing before that.
void AppendToPreparedLog(const char* text);

// The log file's path: the executable's path with its extension replaced by ".log".
std::string LogFilePath();
