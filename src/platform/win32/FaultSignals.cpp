// Processor faults arrive as structured exceptions that no frame handles; the
// unhandled-exception filter deletes the registered clean-up file, reports the fault
// and ends the process. abort() arrives through the run time's SIGABRT.
#include "platform/system/FaultSignals.h"

#include <windows.h>

#include <csignal>
#include <cstring>

namespace {

constexpr std::size_t kPathCapacity = 32768;
// Stack kept back for the filter when the stack overflows: the report needs a few
// kilobytes of its own.
constexpr ULONG kStackGuarantee = 64 * 1024;

FaultReporter g_reporter = nullptr;
bool g_installed = false;
char g_cleanupPath[kPathCapacity];

struct CodeKind {
  DWORD code;
  TFaultKind kind;
};

// A stack overflow is an access beyond the stack's guard page, as on Linux.
constexpr CodeKind kCodeKinds[] = {
    {EXCEPTION_ACCESS_VIOLATION, fkAccessViolation},
    {EXCEPTION_STACK_OVERFLOW, fkAccessViolation},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, fkAccessViolation},
    {EXCEPTION_IN_PAGE_ERROR, fkBusError},
    {EXCEPTION_DATATYPE_MISALIGNMENT, fkBusError},
    {EXCEPTION_ILLEGAL_INSTRUCTION, fkIllegalInstruction},
    {EXCEPTION_PRIV_INSTRUCTION, fkIllegalInstruction},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, fkIntDivideByZero},
    {EXCEPTION_INT_OVERFLOW, fkIntOverflow},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, fkFloatDivideByZero},
    {EXCEPTION_FLT_OVERFLOW, fkFloatOverflow},
    {EXCEPTION_FLT_UNDERFLOW, fkFloatUnderflow},
};

// Anything else that reaches the filter (the other floating-point conditions, and
// exceptions raised by software) is reported as an invalid operation, as Linux
// reports the arithmetic faults it cannot tell apart.
TFaultKind KindOf(DWORD code) {
  for (const CodeKind& entry : kCodeKinds) {
    if (entry.code == code) return entry.kind;
  }
  return fkFloatInvalid;
}

ProcessorFault Describe(const EXCEPTION_RECORD& record) {
  ProcessorFault fault{KindOf(record.ExceptionCode), record.ExceptionAddress, nullptr};
  // An access violation names the address it touched as its second parameter.
  if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
    fault.dataAddress = reinterpret_cast<const void*>(record.ExceptionInformation[1]);
  }
  return fault;
}

[[noreturn]] void ReportAndEnd(const ProcessorFault& fault) {
  DeleteFaultCleanupFile();
  if (g_reporter != nullptr) g_reporter(fault);
  TerminateProcess(GetCurrentProcess(), kFaultExitCode);
  ExitProcess(kFaultExitCode);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  ReportAndEnd(Describe(*pointers->ExceptionRecord));
}

void OnAbort(int) { ReportAndEnd(ProcessorFault{fkAbort, nullptr, nullptr}); }

}  // namespace

void InstallFaultHandlers(FaultReporter reporter) {
  g_reporter = reporter;
  if (g_installed) return;
  g_installed = true;
  // The program never shows an error: no system dialog for a fault or for a drive
  // that is not ready.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  ULONG guarantee = kStackGuarantee;
  SetThreadStackGuarantee(&guarantee);
  SetUnhandledExceptionFilter(OnUnhandledException);
  std::signal(SIGABRT, OnAbort);
}

void SetFaultCleanupPath(const char* path) {
  g_cleanupPath[0] = '\0';
  if (path == nullptr) return;
  const std::size_t length = std::strlen(path);
  // A path that does not fit is not stored at all: a cut one could name another file.
  if (length >= sizeof g_cleanupPath) return;
  std::memcpy(g_cleanupPath, path, length + 1);
}

void DeleteFaultCleanupFile() {
  if (g_cleanupPath[0] == '\0') return;
  DeleteFileA(g_cleanupPath);
  g_cleanupPath[0] = '\0';
}
