// Processor faults (segmentation fault, bus error, illegal instruction, arithmetic
// fault, abort) caught where the system delivers them: on Linux by signal handlers on
// an alternate stack (posix/FaultSignals.cpp), on Windows by the unhandled-exception
// filter for structured exceptions and a SIGABRT handler for abort()
// (win32/FaultSignals.cpp). The handler deletes the registered clean-up file, hands the
// fault to the reporter and ends the process with exit code 1. Nothing in this path
// allocates memory or takes a lock of the program's own.
#pragma once

enum TFaultKind {
  fkAccessViolation,     // segmentation fault
  fkBusError,            // bus error
  fkIllegalInstruction,  // illegal or privileged instruction
  fkIntDivideByZero,
  fkIntOverflow,
  fkFloatDivideByZero,
  fkFloatOverflow,
  fkFloatUnderflow,
  fkFloatInvalid,        // any other arithmetic fault
  fkAbort                // abort()
};

struct ProcessorFault {
  TFaultKind kind;
  const void* codeAddress;  // the faulting instruction; null when unknown
  const void* dataAddress;  // the address accessed, for access faults; else null
};

// Runs inside the signal handler or exception filter: must be async-signal-safe (no
// heap, no locks, no stdio). It returns to the handler, which then ends the process.
using FaultReporter = void (*)(const ProcessorFault& fault);

// Installs the handlers (once; later calls only replace the reporter). On Linux the
// file-size-limit signal is ignored so that such writes fail instead; on Windows the
// system's error dialogs for faults and unready drives are switched off.
void InstallFaultHandlers(FaultReporter reporter);

// The file that the fault handler deletes before it reports. The path is copied into
// static storage here; null or "" registers none.
void SetFaultCleanupPath(const char* path);

// Deletes the registered clean-up file (if any) without allocating, and forgets it.
// Also used by the other crash routes before they end the process.
void DeleteFaultCleanupFile();

// Tests only: the handlers end the process with this code after reporting.
inline constexpr int kFaultExitCode = 1;
