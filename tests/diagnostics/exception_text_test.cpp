// The text of one log entry, as a pure function of the exception object and address,
// and what the log learns about caught objects.
#include <dlfcn.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "diagnostics/ExceptionLog.h"
#include "platform/Exceptions.h"
#include "platform/system/ModulePath.h"

// The raise address lies in the function that raises, even when the class sits several
// constructors deep (EFOpenError -> EStreamError -> Exception) in an unoptimised build.
// Outside the anonymous namespace so that dladdr can name it.
__attribute__((noinline)) void RaiseFileError() { throw EFOpenError("Cannot open file"); }

namespace {

std::string ThisProgram() {
  const std::string path = ExecutablePath();
  return path.substr(path.find_last_of('/') + 1);
}

// Builds a buffer `size` + 8 bytes long, filled with '#', but tells ExceptionErrorMessage it has
// only `size` bytes. A write past `size` would therefore show up as extra characters in the
// returned text. The check ties the returned length to the length of the terminated text.
std::string Text(const ExceptionObject& object, const void* address, int size = 1024) {
  std::string buffer(static_cast<std::size_t>(size) + 8, '#');
  const int length = ExceptionErrorMessage(object, address, buffer.data(), size);
  EXPECT_EQ(static_cast<std::size_t>(length), std::strlen(buffer.c_str()));
  return buffer.c_str();
}

// An address that no module maps on any 64-bit Linux: the lowest page stays unmapped.
const void* const kNowhere = reinterpret_cast<const void*>(0x12345);

struct TextCase {
  const char* name;
  ExceptionObject object;
  const void* address;
  std::string expected;  // "<exe>" stands for this program's file name
};

// Replaces only the first "<exe>" mark, whose five characters the 5 counts, so each expected text
// holds at most one mark.
std::string WithProgram(std::string text) {
  const std::size_t at = text.find("<exe>");
  if (at != std::string::npos) text.replace(at, 5, ThisProgram());
  return text;
}

class ExceptionTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ExceptionTextTest, MatchesByteForByte) {
  EXPECT_EQ(Text(GetParam().object, GetParam().address), WithProgram(GetParam().expected));
}

// With a null address the offset prints as 00000000. A dot is added after the message unless it
// already ends in one. An empty message gets none, and a message stops at its first zero byte
// ("abc\0def" gives "abc."). Percent signs in the class name or message are copied as text. For
// kNowhere, which no module maps, 0x12345 less 0x1000 gives 00011345.
const TextCase kTextCases[] = {
    {"EndMarkAdded", {"ERegistryException", "Failed to get data for 'Copies'"}, nullptr,
     "Exception ERegistryException in module <exe> at 00000000.\r\n"
     "Failed to get data for 'Copies'.\r\n"},
    {"NoSecondDot", {"EPrinter", "Printer selected is not valid."}, nullptr,
     "Exception EPrinter in module <exe> at 00000000.\r\nPrinter selected is not valid.\r\n"},
    {"EmptyMessageNoDot", {"std::logic_error", ""}, nullptr,
     "Exception std::logic_error in module <exe> at 00000000.\r\n\r\n"},
    {"MessageEndsAtZeroByte", {"EFOpenError", std::string("abc\0def", 7)}, nullptr,
     "Exception EFOpenError in module <exe> at 00000000.\r\nabc.\r\n"},
    {"OnlyADot", {"Exception", "."}, nullptr, "Exception Exception in module <exe> at 00000000.\r\n.\r\n"},
    {"NoModuleMinusPage", {"EPrinter", "x"}, kNowhere,
     "Exception EPrinter in module <exe> at 00011345.\r\nx.\r\n"},
    {"PercentSignsStayText", {"E%s", "100% %p"}, nullptr,
     "Exception E%s in module <exe> at 00000000.\r\n100% %p.\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExceptionTextTest, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& info) {
                           return std::string(info.param.name);
                         });

// The 2000-character message makes the full text longer than 2000 characters. A 1024-byte buffer
// keeps its first 1023 characters, leaving one byte for the terminating zero.
TEST(ExceptionText, CutTo1023CharactersInA1024ByteBuffer) {
  const ExceptionObject object{"EPrinter", std::string(2000, 'm')};
  const std::string full = Text(object, nullptr, 4096);
  ASSERT_GT(full.size(), 2000u);
  const std::string cut = Text(object, nullptr, 1024);
  EXPECT_EQ(cut, full.substr(0, 1023));
}

// Size 10 holds the nine characters of "Exception". Size 1 holds only the terminator. Size 0
// returns 0 and writes no byte, so the old contents stay.
TEST(ExceptionText, SmallBuffersHoldSizeMinusOneCharacters) {
  const ExceptionObject object{"EPrinter", "x"};
  EXPECT_EQ(Text(object, nullptr, 10), "Exception");
  EXPECT_EQ(Text(object, nullptr, 1), "");
  char untouched[4] = {'a', 'b', 'c', '\0'};
  EXPECT_EQ(ExceptionErrorMessage(object, nullptr, untouched, 0), 0);
  EXPECT_STREQ(untouched, "abc");
}

// A code address of this program: its offset from the module's base, which the loader
// reports through dladdr as well.
TEST(ExceptionText, AddressInModuleIsRelativeToItsBase) {
  // Takes ThisProgram's own code address. The expected offset is that address minus the module
  // base that dladdr reports, printed as uppercase hex padded to eight digits.
  const void* code = reinterpret_cast<const void*>(&ThisProgram);
  Dl_info info{};
  ASSERT_NE(dladdr(code, &info), 0);
  const auto offset = reinterpret_cast<std::uintptr_t>(code) -
                      reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  char hex[32];
  std::snprintf(hex, sizeof hex, "%08lX", static_cast<unsigned long>(offset));
  EXPECT_EQ(Text({"EPrinter", ""}, code),
            "Exception EPrinter in module " + ThisProgram() + " at " + hex + ".\r\n\r\n");
}

// The dladdr function found through the default scope lives in a shared library. The entry must
// name that library's file name, the part of dli_fname after its last '/'.
TEST(ExceptionText, AddressInSharedLibraryNamesTheLibrary) {
  void* function = dlsym(RTLD_DEFAULT, "dladdr");
  ASSERT_NE(function, nullptr);
  Dl_info info{};
  ASSERT_NE(dladdr(function, &info), 0);
  const std::string library = std::strrchr(info.dli_fname, '/') + 1;
  EXPECT_THAT(Text({"EPrinter", ""}, function),
              testing::StartsWith("Exception EPrinter in module " + library + " at "));
}

// A 300-character module name is cut to 260. The offset 0x123456789 needs nine digits and is
// printed in full, not cut to eight.
TEST(FormatExceptionText, ModuleNameCutTo260AndLongOffsetsKept) {
  char buffer[1024];
  const std::string module(300, 'n');
  FormatExceptionText(buffer, sizeof buffer, "E", module.c_str(), 0x123456789, "");
  EXPECT_EQ(std::string(buffer),
            "Exception E in module " + std::string(260, 'n') + " at 123456789.\r\n\r\n");
}

// The caught objects as the log describes them.
struct Thrown {
  const char* name;
  void (*raise)();
  const char* className;
  const char* message;
};

struct NotAnException {};

// std::bad_alloc is reported as EOutOfMemory with a message of its own. Other standard exceptions
// keep their type name but lose their text. A thrown int and a foreign class get only their
// demangled type name, with an empty message.
const Thrown kThrown[] = {
    {"Exception", [] { throw Exception("Base"); }, "Exception", "Base"},
    {"RegistryException", [] { throw ERegistryException("Failed to get data for 'Copies'"); },
     "ERegistryException", "Failed to get data for 'Copies'"},
    {"DerivedTwice", [] { throw EFOpenError("Cannot open file"); }, "EFOpenError", "Cannot open file"},
    {"BadAlloc", [] { throw std::bad_alloc(); }, "EOutOfMemory", "Out of memory"},
    {"StandardException", [] { throw std::runtime_error("not shown"); }, "std::runtime_error", ""},
    {"Integer", [] { throw 42; }, "int", ""},
    {"OtherClass", [] { throw NotAnException(); }, "(anonymous namespace)::NotAnException", ""},
};

class DescribeExceptionTest : public testing::TestWithParam<Thrown> {};

// Captures the object as an exception_ptr, so DescribeException is called after the handler has
// ended, as the log does.
TEST_P(DescribeExceptionTest, GivesClassNameAndMessage) {
  std::exception_ptr caught;
  try {
    GetParam().raise();
  } catch (...) {
    caught = std::current_exception();
  }
  const ExceptionObject object = DescribeException(caught);
  EXPECT_EQ(object.className, GetParam().className);
  EXPECT_EQ(object.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Objects, DescribeExceptionTest, testing::ValuesIn(kThrown),
                         [](const testing::TestParamInfo<Thrown>& info) {
                           return std::string(info.param.name);
                         });

// An empty exception_ptr gives the class EUnknownException and no address.
TEST(DescribeException, NothingCaughtIsUnknown) {
  EXPECT_EQ(DescribeException(nullptr).className, "EUnknownException");
  EXPECT_EQ(ExceptionAddress(nullptr), nullptr);
}

// dli_saddr is the start of the symbol nearest the address. Equality with RaiseFileError shows the
// address lies in that function rather than in one of the EFOpenError constructors.
TEST(ExceptionAddress, IsInsideTheRaisingFunction) {
  std::exception_ptr caught;
  try {
    RaiseFileError();
  } catch (...) {
    caught = std::current_exception();
  }
  Dl_info info{};
  ASSERT_NE(dladdr(ExceptionAddress(caught), &info), 0);
  ASSERT_NE(info.dli_saddr, nullptr);
  EXPECT_EQ(info.dli_saddr, reinterpret_cast<void*>(&RaiseFileError));
}

// Objects not raised as the library's own classes carry no raise address.
TEST(ExceptionAddress, OtherObjectsCarryNone) {
  std::exception_ptr caught;
  try {
    throw std::runtime_error("x");
  } catch (...) {
    caught = std::current_exception();
  }
  EXPECT_EQ(ExceptionAddress(caught), nullptr);
}

}  // namespace
