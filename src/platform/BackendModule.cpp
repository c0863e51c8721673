/*
 * Holds the installed toolkit provider and hands out its module on request.
 */
#include "platform/BackendModule.h"

#include "platform/Exceptions.h"

namespace {

ToolkitProvider g_toolkit_provider = nullptr;

}  // namespace

const ToolkitModule& Toolkit() {
  // With no provider installed, this throws rather than return a null reference.
  if (!g_toolkit_provider) throw EPrinter("The printing backends cannot be loaded: no toolkit is installed");
  return g_toolkit_provider();
}

void SetToolkitProvider(ToolkitProvider provider) { g_toolkit_provider = provider; }
