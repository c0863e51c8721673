// The registry calls and TRegistry against the system's registry: the types and sizes
// that are stored, and how a read of the wrong type or size fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/Win32Fixture.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"

namespace {

const std::string kScratchKey = "Software\\Quillon\\Kestrin registry test";

class RegistryWin32Test : public testing::Test {
 protected:
  // Any tree left under the scratch key is deleted before the key is created, so values from an
  // earlier run that did not finish cannot leak into these cases.
  RegistryWin32Test() {
    DeleteUserKeyTree(kScratchKey);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kScratchKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  ~RegistryWin32Test() override {
    // The handle is closed before the tree is deleted.
    RegCloseKey(key_);
    DeleteUserKeyTree(kScratchKey);
  }

  // Writes raw bytes straight through the registry API, so a case can store any type and size,
  // including ones that TRegistry itself never writes.
  void Store(const char* name, unsigned type, const void* data, unsigned size) {
    ASSERT_EQ(RegSetValueExA(key_, name, 0, type, static_cast<const unsigned char*>(data), size), ERROR_SUCCESS);
  }

  // The accessor opened read-only on the scratch key, as the settings are read.
  TRegistry& Reader() {
    // The leading backslash names the scratch key from the accessor's root. The cases expect to
    // read back what was stored under HKEY_CURRENT_USER. Each call opens the key again, and a
    // failed open only records a failure, so the test goes on.
    EXPECT_TRUE(reader_.OpenKeyReadOnly("\\" + kScratchKey));
    return reader_;
  }

  HKEY key_ = nullptr;
  TRegistry reader_;
};

TEST_F(RegistryWin32Test, WrittenValuesHaveTheirTypesAndSizes) {
  TRegistry writer;
  ASSERT_TRUE(writer.OpenKey("\\" + kScratchKey, false));
  writer.WriteString("Printer", "Laser 5");
  writer.WriteString("Empty", "");
  writer.WriteInteger("Copies", -2);

  struct Case {
    const char* name;
    unsigned type;
    unsigned size;
  };
  // The REG_SZ sizes count the terminating zero: "Laser 5" has 7 characters and stores 8 bytes,
  // and "" stores 1. The integer is a 4-byte REG_DWORD, and the value -2 reads back as -2.
  for (const Case& c : {Case{"Printer", REG_SZ, 8}, Case{"Empty", REG_SZ, 1}, Case{"Copies", REG_DWORD, 4}}) {
    unsigned type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key_, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
  }
  EXPECT_EQ(Reader().ReadString("Printer"), "Laser 5");
  EXPECT_EQ(Reader().ReadInteger("Copies"), -2);
}

TEST_F(RegistryWin32Test, TooSmallBufferGetsMoreDataAndTheNeededSize) {
  const unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Store("Long", REG_BINARY, eight, sizeof eight);
  unsigned char buffer[4] = {0, 0, 0, 0};
  unsigned size = sizeof buffer;
  // With 8 bytes stored and a 4-byte buffer, the call returns ERROR_MORE_DATA and rewrites size to
  // the 8 bytes it needs.
  EXPECT_EQ(RegQueryValueExA(key_, "Long", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
}

TEST_F(RegistryWin32Test, MissingKeyAndValueAreNotFound) {
  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (kScratchKey + "\\absent").c_str(), 0, KEY_READ, &missing),
            ERROR_FILE_NOT_FOUND);
  // A failed open leaves the output handle null.
  EXPECT_EQ(missing, nullptr);
  unsigned size = 0;
  EXPECT_EQ(RegQueryValueExA(key_, "absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKeyReadOnly("\\" + kScratchKey + "\\absent"));
}

// How the stored printer and copy count are read, whatever another program stored.
struct ReadCase {
  const char* label;
  unsigned type;
  // A std::string is built with an explicit length, so embedded and trailing zero bytes are stored
  // exactly as given.
  std::string data;
  const char* asString;   // ReadString's result, or the message it raises
  const char* asInteger;  // ReadInteger's result as text, or the message it raises
};

// "TextCutAtZero" shows that ReadString stops at the first zero, giving "Las".
// "ShortNumberFillsLowBytes" shows that a 1-byte DWORD reads as 5. "NoDataAtAll" shows that an
// empty binary value reads as "". Each message names the value, so the name "Value" used in
// ReadsAsStringAndInteger appears in every message.
const ReadCase kReads[] = {
    {"Text", REG_SZ, std::string("Laser\0", 6), "Laser", "Failed to get data for 'Value'"},
    {"TextCutAtZero", REG_SZ, std::string("Las\0er\0", 7), "Las", "Failed to get data for 'Value'"},
    {"ExpandTextIsNotExpanded", REG_EXPAND_SZ, std::string("%SystemRoot%\0", 13), "%SystemRoot%",
     "Failed to get data for 'Value'"},
    {"DigitAsText", REG_SZ, std::string("2\0", 2), "2", "Invalid data type for 'Value'"},
    {"Number", REG_DWORD, std::string("\x02\x00\x00\x00", 4), "Invalid data type for 'Value'", "2"},
    {"ShortNumberFillsLowBytes", REG_DWORD, std::string("\x05", 1), "Invalid data type for 'Value'", "5"},
    {"EightBytes", REG_QWORD, std::string(8, '\x01'), "Invalid data type for 'Value'",
     "Failed to get data for 'Value'"},
    {"FourBinaryBytes", REG_BINARY, std::string("\x01\x00\x00\x00", 4), "Invalid data type for 'Value'",
     "Invalid data type for 'Value'"},
    {"NoDataAtAll", REG_BINARY, std::string(), "", "Invalid data type for 'Value'"},
};

class RegistryReadTest : public RegistryWin32Test, public testing::WithParamInterface<ReadCase> {};

// Turns an ERegistryException into its message, so a single comparison covers both a result and a
// failure. Any other exception still reaches the test framework.
std::string ReadOrMessage(const std::function<std::string()>& read) {
  try {
    return read();
  } catch (const ERegistryException& e) {
    return e.Message();
  }
}

TEST_P(RegistryReadTest, ReadsAsStringAndInteger) {
  const ReadCase& c = GetParam();
  Store("Value", c.type, c.data.data(), static_cast<unsigned>(c.data.size()));
  TRegistry& registry = Reader();
  EXPECT_EQ(ReadOrMessage([&] { return registry.ReadString("Value"); }), c.asString);
  EXPECT_EQ(ReadOrMessage([&] { return std::to_string(registry.ReadInteger("Value")); }), c.asInteger);
}

// Each case is named by its label, so labels must be distinct, and each must be a valid identifier
// for a test name.
INSTANTIATE_TEST_SUITE_P(Stored, RegistryReadTest, testing::ValuesIn(kReads),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.label); });

TEST_F(RegistryWin32Test, MissingValueReadsEmptyOrFails) {
  TRegistry& registry = Reader();
  // A missing string value reads as empty, but a missing integer raises with the missing value's
  // name.
  EXPECT_EQ(registry.ReadString("Printer"), "");
  EXPECT_EQ(ReadOrMessage([&] { return std::to_string(registry.ReadInteger("Copies")); }),
            "Failed to get data for 'Copies'");
}

}  // namespace
