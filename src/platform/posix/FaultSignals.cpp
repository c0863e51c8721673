#include "platform/system/FaultSignals.h"

#include <signal.h>
#include <string.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstddef>

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kAlternateStackSize = 64 * 1024;
constexpr std::size_t kPathCapacity = 4096;

FaultReporter g_reporter = nullptr;
bool g_installed = false;
alignas(16) char g_alternateStack[kAlternateStackSize];
char g_cleanupPath[kPathCapacity];

TFaultKind KindOf(int signal, int code) {
  switch (signal) {
    case SIGSEGV: return fkAccessViolation;
    case SIGBUS: return fkBusError;
    case SIGILL: return fkIllegalInstruction;
    case SIGABRT: return fkAbort;
    default: break;
  }
  switch (code) {
    case FPE_INTDIV: return fkIntDivideByZero;
    case FPE_INTOVF: return fkIntOverflow;
    case FPE_FLTDIV: return fkFloatDivideByZero;
    case FPE_FLTOVF: return fkFloatOverflow;
    case FPE_FLTUND: return fkFloatUnderflow;
    default: return fkFloatInvalid;
  }
}

// The instruction that was running when the signal came, from the saved registers.
const void* InstructionAddress(const void* context) {
  if (context == nullptr) return nullptr;
  const auto* saved = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return reinterpret_cast<const void*>(saved->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  return reinterpret_cast<const void*>(saved->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
  return reinterpret_cast<const void*>(saved->uc_mcontext.pc);
#else
  (void)saved;
  return nullptr;
#endif
}

ProcessorFault Describe(int signal, const siginfo_t* info, const void* context) {
  ProcessorFault fault{KindOf(signal, info ? info->si_code : 0), InstructionAddress(context),
                       nullptr};
  // si_addr means something only for a fault the kernel found (si_code > 0), not for a
  // signal that a program sent.
  const bool fromKernel = info != nullptr && info->si_code > 0;
  const bool accessFault = signal == SIGSEGV || signal == SIGBUS;
  if (fromKernel && accessFault) fault.dataAddress = info->si_addr;
  // For the others the kernel names the faulting instruction itself.
  if (fromKernel && !accessFault && fault.codeAddress == nullptr) fault.codeAddress = info->si_addr;
  return fault;
}

void OnFault(int signal, siginfo_t* info, void* context) {
  const ProcessorFault fault = Describe(signal, info, context);
  DeleteFaultCleanupFile();
  if (g_reporter != nullptr) g_reporter(fault);
  _exit(kFaultExitCode);
}

void InstallAlternateStack() {
  stack_t stack;
  memset(&stack, 0, sizeof stack);
  stack.ss_sp = g_alternateStack;
  stack.ss_size = sizeof g_alternateStack;
  sigaltstack(&stack, nullptr);
}

}  // namespace

void InstallFaultHandlers(FaultReporter reporter) {
  g_reporter = reporter;
  if (g_installed) return;
  g_installed = true;
  InstallAlternateStack();
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigfillset(&action.sa_mask);
  for (int signal : kFaultSignals) sigaction(signal, &action, nullptr);
  // A write beyond the file-size limit then fails (EFBIG) like a full disk and is
  // reported by its writer, instead of ending the process with the job file still
  // first in the queue for every following run.
  signal(SIGXFSZ, SIG_IGN);
}

void SetFaultCleanupPath(const char* path) {
  g_cleanupPath[0] = '\0';
  if (path == nullptr) return;
  const std::size_t length = strlen(path);
  // A path that does not fit is not stored at all: a cut one could name another file.
  if (length >= sizeof g_cleanupPath) return;
  memcpy(g_cleanupPath, path, length + 1);
}

void DeleteFaultCleanupFile() {
  if (g_cleanupPath[0] == '\0') return;
  unlink(g_cleanupPath);
  g_cleanupPath[0] = '\0';
}
