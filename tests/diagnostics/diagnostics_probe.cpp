// A test-only program with the diagnostics routes: it raises, faults or aborts on
// request so that the route tests can watch what lands in its log. Never shipped.
//   diagnostics_probe <mode> [job file]
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "diagnostics/TopLevel.h"
#include "platform/Application.h"
#include "platform/Exceptions.h"

namespace {

volatile int g_zero = 0;
volatile int g_ten = 10;
volatile int* volatile g_nowhere = nullptr;

__attribute__((noinline)) void RaiseSettingsError() {
  throw ERegistryException("Failed to get data for 'Copies'");
}

// Recurses until the stack runs out; the fault handler must still have room to run.
// The depth check that never holds keeps the compiler from calling it endless.
volatile int g_depthLimit = -1;
__attribute__((noinline)) int Overflow(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == g_depthLimit) return frame[0];
  return Overflow(depth + 1) + frame[0];
}

// Real processor faults. A sanitized build would stop at its own check of the undefined
// behaviour first; these are left to the processor, so the fault route is what runs.
__attribute__((noinline, no_sanitize("undefined"))) void StoreToNowhere() { *g_nowhere = 1; }
__attribute__((noinline, no_sanitize("undefined"))) void DivideByZero() { g_zero = g_ten / g_zero; }

// An exception that escapes where none may: a destructor runs at shut-down.
__attribute__((noinline)) void FailAtShutDown() { throw EPrinter("Printer shut-down failed"); }

struct FailsWhenFinalised {
  bool armed = false;
  ~FailsWhenFinalised() {
    if (armed) FailAtShutDown();
  }
};

FailsWhenFinalised g_finalisation;

// What the class library does around a window message: the handler's exception is
// reported and the message counts as handled.
void DispatchMessageThatFails() {
  try {
    throw EPrinter("Printer index out of range.");
  } catch (...) {
    ApplicationHandleException();
  }
}

void RunMode(const std::string& mode) {
  if (mode == "ok") return;
  if (mode == "raise") RaiseSettingsError();
  if (mode == "raise-std") throw std::out_of_range("index");
  if (mode == "window") {
    DispatchMessageThatFails();
    DispatchMessageThatFails();
    return;
  }
  if (mode == "shutdown") {
    g_finalisation.armed = true;
    return;
  }
  if (mode == "segv") StoreToNowhere();
  if (mode == "overflow") Overflow(0);
  if (mode == "divide") DivideByZero();
  if (mode == "abort") std::abort();
  if (mode == "trap") __builtin_trap();
#ifdef SIGBUS
  if (mode == "bus") std::raise(SIGBUS);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  InitialiseDiagnostics();
  const std::string mode = argc > 1 ? argv[1] : "ok";
  return RunProgramBlock([&] {
    if (argc > 2) SetFaultCleanupFile(argv[2]);
    RunMode(mode);
    ClearFaultCleanupFile();
  });
}
