#include "diagnostics/TopLevel.h"

#include <cstdint>
#include <cstdlib>
#include <exception>

#include "diagnostics/ExceptionLog.h"
#include "diagnostics/FixedText.h"
#include "diagnostics/uQuillon.h"
#include "platform/Application.h"
#include "platform/system/FaultSignals.h"
#include "platform/system/ModuleInfo.h"

namespace {

constexpr int kEntryBufferSize = 1024;

// How the run time names each processor fault: its exception class and the words that
// open its message.
struct FaultName {
  TFaultKind kind;
  const char* className;
  const char* description;
};

constexpr FaultName kFaultNames[] = {
    {fkAccessViolation, "EAccessViolation", "Access violation"},
    {fkBusError, "EAccessViolation", "Bus error"},
    {fkIllegalInstruction, "EPrivilege", "Illegal instruction"},
    {fkIntDivideByZero, "EDivByZero", "Division by zero"},
    {fkIntOverflow, "EIntOverflow", "Integer overflow"},
    {fkFloatDivideByZero, "EZeroDivide", "Floating point division by zero"},
    {fkFloatOverflow, "EOverflow", "Floating point overflow"},
    {fkFloatUnderflow, "EUnderflow", "Floating point underflow"},
    {fkFloatInvalid, "EInvalidOp", "Invalid floating point operation"},
    {fkAbort, "EExternalException", "Abnormal program termination"},
};

const FaultName& NameOf(TFaultKind kind) {
  for (const FaultName& name : kFaultNames) {
    if (name.kind == kind) return name;
  }
  return kFaultNames[0];
}

// Runs inside the signal handler: only prepared data, fixed buffers and system calls.
//   <description> at address <offset> in module '<module>'[. Access of address <data>]
void ReportFault(const ProcessorFault& fault) {
  ModuleLocation module;
  const bool found = fault.codeAddress != nullptr && FindModuleInSnapshot(fault.codeAddress, &module);
  const ModuleOffset where = OffsetInModule(fault.codeAddress, found ? &module : nullptr);

  const FaultName& name = NameOf(fault.kind);
  char message[512];
  FixedText text(message, sizeof message);
  text.Append(name.description).Append(" at address ").AppendHex(where.offset, 8);
  text.Append(" in module '").Append(where.moduleName).Append("'");
  if (fault.kind == fkAccessViolation || fault.kind == fkBusError) {
    text.Append(". Access of address ")
        .AppendHex(reinterpret_cast<std::uintptr_t>(fault.dataAddress), 8);
  }

  char entry[kEntryBufferSize];
  FormatExceptionText(entry, sizeof entry, name.className, where.moduleName, where.offset, message);
  if (ExceptionLoggingOn()) AppendToPreparedLog(entry);
}

// The shut-down route: an exception that escapes where none may (a static destructor, a
// module's start-up, a noexcept function). Reported like any other, then the process
// ends at once with exit code 1.
[[noreturn]] void OnTerminate() {
  DeleteFaultCleanupFile();
  if (std::exception_ptr caught = std::current_exception()) ShowException(caught);
  std::_Exit(1);
}

bool g_initialised = false;

}  // namespace

void InitialiseDiagnostics() {
  if (g_initialised) return;
  g_initialised = true;
  InitialiseLogSwitch();
  PrepareExceptionLog();
  SnapshotModules();
  std::set_terminate(OnTerminate);
  InstallFaultHandlers(ReportFault);
  SetApplicationExceptionHandler(HandleApplicationException);
}

int RunProgramBlock(const std::function<void()>& body) {
  InitialiseDiagnostics();
  try {
    body();
    return 0;
  } catch (...) {
    ShowException(std::current_exception());
    return 1;
  }
}

void HandleApplicationException() { ShowException(std::current_exception()); }

void SetFaultCleanupFile(const std::string& path) {
  // Libraries loaded since start-up (printer drivers, plug-ins) must be known to the
  // fault handler, which cannot ask the loader.
  SnapshotModules();
  SetFaultCleanupPath(path.c_str());
}

void ClearFaultCleanupFile() { SetFaultCleanupPath(nullptr); }
