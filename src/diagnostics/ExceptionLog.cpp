#include "diagnostics/ExceptionLog.h"

#include <cstring>
#include <new>
#include <typeinfo>

#include "diagnostics/FixedText.h"
#include "diagnostics/StringTable.h"
#include "diagnostics/uQuillon.h"
#include "platform/Exceptions.h"
#include "platform/system/LogFile.h"
#include "platform/system/ModuleInfo.h"
#include "platform/system/ModulePath.h"
#include "platform/PathUtils.h"

namespace {

constexpr std::size_t kModuleNameLimit = 260;
// Where the address goes when it lies in no module: the executable's image is taken
// to start one page below it.
constexpr std::uintptr_t kNoModuleBias = 0x1000;
constexpr int kEntryBufferSize = 1024;
constexpr int kTemplateLimit = 255;
const char kEntrySeparator[] = "\r\n\r\n";

char g_logPath[4096];
char g_executableName[kModuleNameLimit + 1];
bool g_prepared = false;

// The file name without its folder, cut at the system's own delimiters (on Windows a
// backslash as well as a slash), as the loader names the module.
std::string FileNameOf(const std::string& path) { return path.substr(ExtractFilePath(path).size()); }

void CopyTo(char* target, std::size_t size, const char* text) {
  FixedText(target, static_cast<int>(size)).Append(text);
}

// The end mark that closes a message: a "." unless it is empty or has one already.
const char* EndMarkFor(const char* message) {
  const std::size_t length = std::strlen(message);
  return length > 0 && message[length - 1] != '.' ? "." : "";
}

}  // namespace

std::string LogFilePath() { return ChangeFileExt(ExecutablePath(), ".log"); }

void PrepareExceptionLog() {
  if (g_prepared) return;
  const std::string executable = ExecutablePath();
  const std::string logPath = ChangeFileExt(executable, ".log");
  // A path that does not fit is no path: the entry would land elsewhere.
  if (!executable.empty() && logPath.size() < sizeof g_logPath) CopyTo(g_logPath, sizeof g_logPath, logPath.c_str());
  CopyTo(g_executableName, sizeof g_executableName, FileNameOf(executable).c_str());
  g_prepared = true;
}

const char* ExecutableFileName() {
  PrepareExceptionLog();
  return g_executableName;
}

int FormatExceptionText(char* buffer, int size, const char* className, const char* moduleName,
                        std::uintptr_t address, const char* message) {
  const char* texts[] = {className, moduleName, message, EndMarkFor(message)};
  const std::size_t limits[] = {SIZE_MAX, kModuleNameLimit, SIZE_MAX, SIZE_MAX};
  std::size_t nextText = 0;
  FixedText text(buffer, size);
  const char* format = LoadResString(SException);
  for (int i = 0; format[i] != '\0' && i < kTemplateLimit; ++i) {
    if (format[i] == '%' && format[i + 1] == 's' && nextText < 4) {
      text.Append(texts[nextText], limits[nextText]);
      ++nextText;
      ++i;
    } else if (format[i] == '%' && format[i + 1] == 'p') {
      text.AppendHex(address, 8);
      ++i;
    } else {
      text.Append(format + i, 1);
    }
  }
  return text.Length();
}

ModuleOffset OffsetInModule(const void* address, const ModuleLocation* module) {
  const auto raw = reinterpret_cast<std::uintptr_t>(address);
  if (module != nullptr) return {module->fileName, raw - module->base};
  return {ExecutableFileName(), raw == 0 ? 0 : raw - kNoModuleBias};
}

int ExceptionErrorMessage(const ExceptionObject& object, const void* address, char* buffer,
                          int size) {
  ModuleLocation module;
  const bool found = address != nullptr && FindModule(address, &module);
  const ModuleOffset where = OffsetInModule(address, found ? &module : nullptr);
  return FormatExceptionText(buffer, size, object.className.c_str(), where.moduleName, where.offset,
                             object.message.c_str());
}

ExceptionObject DescribeException(const std::exception_ptr& caught) {
  if (!caught) return {"EUnknownException", ""};
  try {
    std::rethrow_exception(caught);
  } catch (const Exception& e) {
    return {e.ClassName(), e.Message()};
  } catch (const std::bad_alloc&) {
    // The run time's own class for an allocation that failed.
    return {"EOutOfMemory", "Out of memory"};
  } catch (const std::exception& e) {
    return {TypeName(typeid(e)), ""};
  } catch (...) {
    const std::string type = CurrentExceptionTypeName();
    return {type.empty() ? "EUnknownException" : type, ""};
  }
}

const void* ExceptionAddress(const std::exception_ptr& caught) {
  if (!caught) return nullptr;
  try {
    std::rethrow_exception(caught);
  } catch (const Exception& e) {
    return e.Address();
  } catch (...) {
    return nullptr;
  }
}

void ShowException(const ExceptionObject& object, const void* address) {
  char text[kEntryBufferSize];
  ExceptionErrorMessage(object, address, text, sizeof text);
  if (ExceptionLoggingOn()) AppendToLog(text);
}

void ShowException(const std::exception_ptr& caught) {
  try {
    ShowException(DescribeException(caught), ExceptionAddress(caught));
  } catch (...) {
    // Reporting must never fail its caller: the entry is lost.
  }
}

void AppendToLog(const char* text) {
  try {
    PrepareExceptionLog();
  } catch (...) {
    return;
  }
  AppendToPreparedLog(text);
}

void AppendToPreparedLog(const char* text) {
  if (!g_prepared || g_logPath[0] == '\0' || text == nullptr) return;
  AppendToLogFile(g_logPath, text, std::strlen(text), kEntrySeparator, sizeof kEntrySeparator - 1);
}
